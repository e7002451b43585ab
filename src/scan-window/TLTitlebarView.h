#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRectF>
#include <QWidget>

class BRTrafficLightsView;

// The main window's own title bar, shared by both main-window classes: the tiled title-bar
// artwork ("WelcomeWindowBGTop" over the scan view, "ResultsWindowBGTop" over the results) under
// rounded top corners, and a traffic-lights group of its own that the windows show only in full
// screen. It is made with no size and sized by its window: 22 points high until the window is
// first shown, 55 from then on. Views put into it keep their (top-left) positions.
class TLTitlebarView : public QWidget
{
    Q_OBJECT

public:
    // Where the lights stand: x 12 when shown, x -54 (wholly outside the bar) when hidden; the
    // group's bottom edge 19 points above the bar's bottom edge.
    static constexpr int kTrafficLightsShownX = 12;
    static constexpr int kTrafficLightsHiddenX = -54;
    static constexpr int kTrafficLightsBottomInset = 19;
    static constexpr qreal kCornerRadius = 4.0;

    explicit TLTitlebarView(QWidget *parent = nullptr);

    // A closed path over `rect` with square bottom corners and top corners rounded by `cornerRadius`.
    static QPainterPath clippingPathWithRect(const QRectF &rect, qreal cornerRadius);

    // Moves the lights in or out of sight (sliding when animated) and ends any hover look on them.
    void setTrafficLightsVisible(bool visible, bool animated);
    // The lights' frame in the bar for the shown or hidden position.
    QRect trafficLightsFrame(bool visible) const;

    // Marks the bar, the view behind it and the lights for redisplay.
    void updateGraphics();

    bool resultsActive() const { return m_resultsActive; }
    void setResultsActive(bool resultsActive);
    // The artwork drawn in the current state.
    QString backgroundImageName() const;

    // Whether the top corners are drawn rounded (the default). The window turns it off where it
    // cannot give itself rounded corners, so no corner shows what lies under the bar.
    bool hasRoundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);

    BRTrafficLightsView *trafficLightsView() const { return m_trafficLightsView; }
    // Takes ownership; the previous group is deleted.
    void setTrafficLightsView(BRTrafficLightsView *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_resultsActive = false;
    bool m_roundedCorners = true;
    BRTrafficLightsView *m_trafficLightsView = nullptr;
    QPointer<QPropertyAnimation> m_lightsAnimation;
};
