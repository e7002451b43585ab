#include "results/DQPathControl.h"

#include "engine/DQFile.h"
#include "results/DQPathControlMouseActionDelegate.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kHeight = 22;
// The crossing line is sized to the components with this much room per component when a path
// is set, and without it when only the frame changes.
constexpr qreal kObjectDelta = 10;
} // namespace

DQPathControl::DQPathControl(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DQPathControl::setObjectValue(const std::shared_ptr<DQFile> &file)
{
    setObjectValue(file, file ? file->displayElements() : QList<DQPathComponent>());
}

void DQPathControl::setObjectValue(const std::shared_ptr<DQFile> &file, const QList<DQPathComponent> &elements)
{
    m_cell.setObjectValue(file, elements);
    m_cell.updateCrossingLineSize(rect(), kObjectDelta);
    update();
}

void DQPathControl::setStruckThrough(bool struckThrough)
{
    if (m_struckThrough == struckThrough)
        return;
    m_struckThrough = struckThrough;
    update();
}

std::optional<DQPathComponent> DQPathControl::mousePointedCell(const QPointF &point) const
{
    return m_cell.componentAt(rect(), point);
}

QSize DQPathControl::sizeHint() const
{
    qreal width = 0;
    for (int i = 0; i < m_cell.pathComponentCells().size(); ++i)
        width += m_cell.cellWidth(i);
    return QSize(qCeil(width), kHeight);
}

void DQPathControl::reportComponentAt(const QPointF &point)
{
    if (!m_mouseActionDelegate)
        return;
    if (const std::optional<DQPathComponent> component = mousePointedCell(point))
        m_mouseActionDelegate->didPathComponentClicked(*component);
}

void DQPathControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        reportComponentAt(event->position());
    // Left: the row beneath selects itself. Right: the context menu event that follows goes on to
    // the row, which opens the menu.
    event->ignore();
}

void DQPathControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    reportComponentAt(event->position());
    event->accept();
    Q_EMIT actionTriggered();
}

void DQPathControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cell.updateCrossingLineSize(rect(), 0);
}

void DQPathControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void DQPathControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.draw(&painter, rect(), isEnabled(), m_struckThrough);
}
