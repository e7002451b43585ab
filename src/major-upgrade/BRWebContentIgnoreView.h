#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class BRMajorUpdateWindow;
class QWebEngineView;

// A see-through overlay laid directly above the offer's web view (its sibling just below it), so
// that pressing on the page drags the window instead of selecting text. With bit 0 of the exclude
// list set, presses on the page's input fields go through to the page. The page answers what lies
// under the pointer asynchronously, so a press waits for that answer before it either drags the
// window or is handed to the page.
class BRWebContentIgnoreView : public QWidget
{
    Q_OBJECT

public:
    enum : unsigned { ExcludeInputElements = 1u << 0 };

    explicit BRWebContentIgnoreView(QWidget *parent = nullptr);

    unsigned excludeList() const { return m_excludeList; }
    void setExcludeList(unsigned excludeList) { m_excludeList = excludeList; }

    // The web view just below this view among its siblings, or null.
    QWebEngineView *webViewBelow() const;

    // How the last press ended, for whoever watches: it dragged the window, went to the page, or
    // was dropped (a window that does not move by its background).
    enum class PressOutcome { None, Pending, Dragging, HandedToPage, Dropped };
    PressOutcome lastPressOutcome() const { return m_outcome; }

Q_SIGNALS:
    void pressResolved(BRWebContentIgnoreView::PressOutcome outcome);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void resolvePress(bool onInputElement);
    void handToPage();
    QWidget *pageWidget() const;
    QPoint toSibling(const QWidget *sibling, const QPoint &point) const;
    BRMajorUpdateWindow *movableWindow() const;

    unsigned m_excludeList = 0;
    PressOutcome m_outcome = PressOutcome::None;
    quint64 m_pressNumber = 0;
    bool m_buttonDown = false;
    bool m_released = false;
    QPoint m_pressPosition;       // in this view
    QPoint m_pressGlobalPosition; // on the screen
    QPoint m_lastGlobalPosition;
};
