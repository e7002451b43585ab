/*
 * Turns a left press into a window drag or a click on the page below. mousePressEvent() records
 * the press and either resolves it at once or first asks the page, by script, which element lies
 * there; resolvePress() then picks the outcome. Moves and the release can arrive before the
 * answer, so m_lastGlobalPosition and m_released carry what happened meanwhile.
 */
#include "major-upgrade/BRWebContentIgnoreView.h"

#include "major-upgrade/BRMajorUpdateWindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

BRWebContentIgnoreView::BRWebContentIgnoreView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

QWebEngineView *BRWebContentIgnoreView::webViewBelow() const
{
    if (!parentWidget())
        return nullptr;
    const QObjectList siblings = parentWidget()->children();
    // Child widgets are listed from bottom to top, so the entry before this one is directly
    // beneath. Any other object in that place, such as a layout, makes the cast give null.
    const qsizetype index = siblings.indexOf(const_cast<BRWebContentIgnoreView *>(this));
    if (index <= 0)
        return nullptr;
    return qobject_cast<QWebEngineView *>(siblings.at(index - 1));
}

QPoint BRWebContentIgnoreView::toSibling(const QWidget *sibling, const QPoint &point) const
{
    // The page is no ancestor of ours, so the way goes through the window.
    return sibling->mapFrom(window(), mapTo(window(), point));
}

QWidget *BRWebContentIgnoreView::pageWidget() const
{
    // The engine renders into a child of the view, which is where mouse events must go.
    QWebEngineView *web = webViewBelow();
    if (!web)
        return nullptr;
    return web->focusProxy() ? web->focusProxy() : web;
}

BRMajorUpdateWindow *BRWebContentIgnoreView::movableWindow() const
{
    auto *window = qobject_cast<BRMajorUpdateWindow *>(this->window());
    return window && window->isMovableByWindowBackground() ? window : nullptr;
}

void BRWebContentIgnoreView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored press is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    ++m_pressNumber;
    m_buttonDown = true;
    m_released = false;
    m_pressPosition = event->position().toPoint();
    m_pressGlobalPosition = event->globalPosition().toPoint();
    m_lastGlobalPosition = m_pressGlobalPosition;
    event->accept();

    QWebEngineView *web = webViewBelow();
    if (!web || !(m_excludeList & ExcludeInputElements)) {
        // Resolved within the press event, while m_released is still false, so a movable window
        // starts dragging immediately.
        resolvePress(false);
        return;
    }
    m_outcome = PressOutcome::Pending;
    // elementFromPoint() counts from the page's visible top left corner. If the web view starts 10
    // pixels right of this overlay, a press at x 30 is asked about as x 20.
    const QPoint inPage = toSibling(web, m_pressPosition);
    const QString script = QStringLiteral("(function(){var e=document.elementFromPoint(%1,%2);"
                                          "return e?e.tagName:'';})()")
                               .arg(inPage.x())
                               .arg(inPage.y());
    const quint64 press = m_pressNumber;
    QPointer<BRWebContentIgnoreView> self(this);
    web->page()->runJavaScript(script, [self, press](const QVariant &tag) {
        // A later press has taken over, or the overlay is gone.
        if (!self || self->m_pressNumber != press)
            return;
        // Only INPUT matches, in either case. A TEXTAREA, or the empty answer when no element is
        // there, is treated as background.
        self->resolvePress(tag.toString().compare(QLatin1String("INPUT"), Qt::CaseInsensitive) == 0);
    });
}

void BRWebContentIgnoreView::resolvePress(bool onInputElement)
{
    if (onInputElement) {
        handToPage();
        m_outcome = PressOutcome::HandedToPage;
    } else if (BRMajorUpdateWindow *window = movableWindow()) {
        // The button is already up, so a drag begun now would have no release left to end it; only
        // the outcome is recorded.
        if (m_released) {
            m_outcome = PressOutcome::Dragging;
        } else {
            // Starting at the press and continuing to the latest position catches up on movement
            // made while waiting: pressed at x 100 with the pointer now at 130, the window is told
            // of both points.
            window->beginBackgroundDrag(m_pressGlobalPosition);
            window->continueBackgroundDrag(m_lastGlobalPosition);
            m_outcome = PressOutcome::Dragging;
        }
    } else {
        m_outcome = PressOutcome::Dropped;
    }
    Q_EMIT pressResolved(m_outcome);
}

void BRWebContentIgnoreView::handToPage()
{
    QWidget *target = pageWidget();
    if (!target)
        return;
    const QPointF local = toSibling(target, m_pressPosition);
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(m_pressGlobalPosition), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers before it returns, so an event on the stack is enough.
    QCoreApplication::sendEvent(target, &press);
    // The press may have ended while the page was answering; the page still needs the release.
    if (m_released) {
        QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(m_pressGlobalPosition), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
}

void BRWebContentIgnoreView::mouseMoveEvent(QMouseEvent *event)
{
    // Stored even while the press is pending, because resolvePress() needs it to catch up.
    m_lastGlobalPosition = event->globalPosition().toPoint();
    if (m_outcome != PressOutcome::Dragging || !m_buttonDown)
        return;
    if (BRMajorUpdateWindow *window = movableWindow())
        window->continueBackgroundDrag(m_lastGlobalPosition);
}

void BRWebContentIgnoreView::mouseReleaseEvent(QMouseEvent *event)
{
    m_buttonDown = false;
    m_released = true;
    // If the outcome is still pending, nothing is sent here; handToPage() sees m_released and
    // sends the release after the press.
    if (m_outcome == PressOutcome::HandedToPage) {
        if (QWidget *target = pageWidget()) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(toSibling(target, event->position().toPoint())),
                                event->globalPosition(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
        }
    }
    // Reached whatever the outcome, so endBackgroundDrag() is also called when no drag was begun.
    if (BRMajorUpdateWindow *window = movableWindow())
        window->endBackgroundDrag();
}
