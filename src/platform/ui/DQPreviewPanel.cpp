/*
 * Keeps a list of items and a current index, and passes the current item to the embedded preview.
 * Setting the list and stepping through it both update the index, refresh the preview and then
 * announce the index. Showing the window takes the focus and may start a zoom; each way of closing
 * it here goes through hide(), so the hide event is the one place that reports the closing.
 */
#include "platform/ui/DQPreviewPanel.h"

#include "platform/ui/DQPreviewWidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {
constexpr int kZoomMilliseconds = 200;
}

DQPreviewPanel::DQPreviewPanel(QWidget *parent) : QWidget(parent, Qt::Tool), m_preview(new DQPreviewWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    // The panel keeps the keyboard: the preview inside never takes it, so the arrows always move.
    setFocusPolicy(Qt::StrongFocus);
    resize(640, 520);
}

void DQPreviewPanel::setItems(const QList<DQPreviewItem> &items, int index)
{
    m_items = items;
    // The index is -1 exactly when the list is empty, which showCurrent() relies on before calling
    // at(). With three items, index 7 becomes 0.
    m_index = items.isEmpty() ? -1 : (index >= 0 && index < items.size() ? index : 0);
    showCurrent();
    Q_EMIT currentIndexChanged(m_index);
}

void DQPreviewPanel::toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    show();
    raise();
    activateWindow();
}

void DQPreviewPanel::keyPressEvent(QKeyEvent *event)
{
    const bool ownKey = event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape;
    // The target is a guarded pointer: once that widget is destroyed it reads as null and the
    // arrows move through the items again.
    if (m_keyTarget && !ownKey) {
        QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                            ushort(event->count()));
        QCoreApplication::sendEvent(m_keyTarget, &forwarded);
        // Accepted whatever the target did with its copy, so the original key does not travel on
        // to a parent widget.
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveBy(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveBy(1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        hide();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DQPreviewPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not replay the zoom.
    if (!event->spontaneous())
        zoomIn();
}

void DQPreviewPanel::zoomIn()
{
    if (m_zoomOrigin.isEmpty())
        return;
    auto *zoom = new QPropertyAnimation(this, "geometry", this);
    zoom->setDuration(kZoomMilliseconds);
    zoom->setStartValue(m_zoomOrigin);
    // The resting geometry is read before start(), because the running animation overwrites that
    // same property.
    zoom->setEndValue(geometry());
    zoom->setEasingCurve(QEasingCurve::OutCubic);
    zoom->start(QAbstractAnimation::DeleteWhenStopped);
}

void DQPreviewPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a real closing counts, not the window being minimised with its owner.
    if (!event->spontaneous())
        Q_EMIT closed();
}

void DQPreviewPanel::moveBy(int step)
{
    const int next = m_index + step;
    // The ends do not wrap: at index 2 of three items, a step of 1 changes nothing and emits no
    // signal.
    if (m_index < 0 || next < 0 || next >= m_items.size())
        return;
    m_index = next;
    showCurrent();
    Q_EMIT currentIndexChanged(m_index);
}

void DQPreviewPanel::showCurrent()
{
    if (m_index < 0) {
        m_preview->clear();
        setWindowTitle(QString());
        return;
    }
    const DQPreviewItem &item = m_items.at(m_index);
    const QString title = item.title.isEmpty() ? QFileInfo(item.path).fileName() : item.title;
    setWindowTitle(title);
    m_preview->setItem(item.path, title);
}
