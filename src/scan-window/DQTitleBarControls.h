#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class DQMainWindow;
class TLTitlebarView;

// The controls the scan window controller hands the main window for its title bar ("outlets"),
// and their moves between the scan view and the results. When the results first arrive, the back
// button, the search view and the top controls are placed in the title bar; they fade in with the
// results and out on the way back, together with the controls the controller places itself (the
// collector view and the auto-collect, erase and put-back buttons), while the title artwork fades
// the other way. Each faded control carries an opacity effect (DQViewAlpha).
//
// Part of the main window, which owns it. Main thread only.
class DQTitleBarControls : public QObject
{
    Q_OBJECT

public:
    explicit DQTitleBarControls(DQMainWindow *window);

    QWidget *searchView() const { return m_searchView; }
    void setSearchView(QWidget *view) { m_searchView = view; }
    QWidget *eraseButton() const { return m_eraseButton; }
    void setEraseButton(QWidget *view) { m_eraseButton = view; }
    QWidget *collectorView() const { return m_collectorView; }
    void setCollectorView(QWidget *view) { m_collectorView = view; }
    QWidget *putBackButton() const { return m_putBackButton; }
    void setPutBackButton(QWidget *view) { m_putBackButton = view; }
    QWidget *backButton() const { return m_backButton; }
    void setBackButton(QWidget *view) { m_backButton = view; }
    QAbstractButton *autoCollectButton() const { return m_autoCollectButton; }
    void setAutoCollectButton(QAbstractButton *button) { m_autoCollectButton = button; }
    QWidget *windowTitleImage() const { return m_windowTitleImage; }
    void setWindowTitleImage(QWidget *view) { m_windowTitleImage = view; }
    QWidget *topControls() const { return m_topControls; }
    void setTopControls(QWidget *view) { m_topControls = view; }

    // The results arrive (true) or go (false). The first arrival places the controls in the title
    // bar, the search view with its bottom edge `searchPlacement.first` above the bar's bottom and
    // `searchPlacement.second` high; later arrivals show them again, the put-back button only when
    // `showPutBack`. The fades follow after a pause, unless the next call has come by then.
    void prepareForResults(bool results, std::pair<int, int> searchPlacement, bool showPutBack);
    bool preparedForAnimation() const { return m_preparedForAnimation; }
    // The move of the title artwork (0.45 s, ease in and out), ready once the results have been
    // shown; whoever moves the artwork sets its end value and starts it.
    QPropertyAnimation *windowTitleImageOriginAnimation() const { return m_titleImageOriginAnimation; }

    // The title artwork, until it has a parent, goes centred into the title bar.
    void placeWindowTitleImage();
    // After a resize: the artwork and the collector view (once in the title bar) stay centred, the
    // search view at the right, the top controls between the back button and the search view.
    void layoutForWidth();
    // NO when the collector opens, YES when it closes.
    void makeInfoPanelVisible(bool visible);
    // A small target near the right end of the collector button, in window coordinates.
    QRectF frameOfCollectorView() const;
    // Keyboard focus to the search field, unless the search view is hidden.
    void makeSearchKey();
    // Flips the auto-collect button.
    void updateAutocollectState();
    // Moves the back button to `x` (its y kept), sliding when animated.
    void moveBackButtonX(int x, bool animated);

private:
    void placeControlsForResults(std::pair<int, int> searchPlacement);
    void prepareViewsForAnimating();
    std::vector<QWidget *> fadedViews() const;
    void fadeIn(bool fadeIn);
    void hideControls();
    // Runs step after the delay unless prepareForResults() has been called again meanwhile.
    void later(int milliseconds, std::function<void()> step);

    DQMainWindow *m_window;
    QPointer<QWidget> m_searchView;
    QPointer<QWidget> m_eraseButton;
    QPointer<QWidget> m_collectorView;
    QPointer<QWidget> m_putBackButton;
    QPointer<QWidget> m_backButton;
    QPointer<QAbstractButton> m_autoCollectButton;
    QPointer<QWidget> m_windowTitleImage;
    QPointer<QWidget> m_topControls;
    bool m_preparedForAnimation = false;
    QPointer<QPropertyAnimation> m_titleImageOriginAnimation;
    QPointer<QPropertyAnimation> m_backButtonAnimation;
    quint64 m_generation = 0;
};
