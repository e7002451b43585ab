#pragma once

#include "scan-window/DQSeasonalDecorations.h"
#include "scan-window/DQTitleBarControls.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFlags>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <utility>

class BRTrafficLightsView;
class DQMainWindowOwner;
class DQWindowLiveResize;
class TLTitlebarView;

// The scan window: the program's one main window, frameless, with a 55-point title bar of its own
// (TLTitlebarView) and our own close, minimise and zoom buttons. It is moved by dragging its
// background and resized at its edges. This base holds what both main-window classes share;
// DQFullSizeWindow (the one used) lays its content under the title bar, DQTallTitleBarWindow (the
// older layout) below a 22-point strip. create() picks one the way the program always has.
//
// The window's parts each do one job: DQTitleBarControls shows, fades and hides the title-bar
// controls of the results as the controller moves between the scan view and the results,
// DQSeasonalDecorations carries the seasonal extras, DQWindowLiveResize resizes the window at its
// edges and DQWindowFrameMemory remembers its centre and its results size in the user defaults.
// The window itself lays out its title bar, goes in and out of full screen, shows sheets one at a
// time and asks before it closes while a scan runs.
//
// Its controls ("outlets") are made by the scan window controller and handed over with the setters;
// the window places the back button, the search view and the top controls in its title bar itself.
// The others (collector view, auto-collect, erase and put-back buttons) are the controller's to
// place, normally as children of titleBarView(). The window gives each faded control an opacity
// effect (DQViewAlpha), so those controls must not carry another graphics effect.
//
// Geometry is in Qt's coordinates (y down, logical pixels); stored positions are global.
// Main thread only.
class DQMainWindow : public QWidget
{
    Q_OBJECT

public:
    // The window's style, as the desktop would know it: which of its buttons do anything.
    enum StyleMaskFlag { Closable = 0x2, Miniaturizable = 0x4, Resizable = 0x8 };
    Q_DECLARE_FLAGS(StyleMask, StyleMaskFlag)

    static constexpr double kShownTitleBarHeight = 55;
    // The back button's x in the title bar, and in full screen while the bar's own lights are away.
    static constexpr int kBackButtonX = 80;
    static constexpr int kBackButtonFullScreenX = 20;

    ~DQMainWindow() override;

    // A DQFullSizeWindow when the framework version is above 1265 (always, unless overridden in
    // the environment), else a DQTallTitleBarWindow; `size` is the scan window's size.
    static DQMainWindow *create(const QSize &size, QWidget *parent = nullptr);

    // The scan window controller (with the application delegate's answers); not owned.
    DQMainWindowOwner *windowOwner() const { return m_owner; }
    void setWindowOwner(DQMainWindowOwner *owner) { m_owner = owner; }

    // --- the controls the controller hands over ---------------------------------------------
    QWidget *searchView() const { return m_controls->searchView(); }
    void setSearchView(QWidget *view) { m_controls->setSearchView(view); }
    QWidget *eraseButton() const { return m_controls->eraseButton(); }
    void setEraseButton(QWidget *view) { m_controls->setEraseButton(view); }
    QWidget *collectorView() const { return m_controls->collectorView(); }
    void setCollectorView(QWidget *view) { m_controls->setCollectorView(view); }
    QWidget *putBackButton() const { return m_controls->putBackButton(); }
    void setPutBackButton(QWidget *view) { m_controls->setPutBackButton(view); }
    QWidget *backButton() const { return m_controls->backButton(); }
    void setBackButton(QWidget *view) { m_controls->setBackButton(view); }
    QAbstractButton *autoCollectButton() const { return m_controls->autoCollectButton(); }
    void setAutoCollectButton(QAbstractButton *button) { m_controls->setAutoCollectButton(button); }
    // The title artwork of the scan view; placed centred in the title bar when first shown if it
    // has no parent by then.
    QWidget *windowTitleImage() const { return m_controls->windowTitleImage(); }
    void setWindowTitleImage(QWidget *view) { m_controls->setWindowTitleImage(view); }
    QWidget *topControls() const { return m_controls->topControls(); }
    void setTopControls(QWidget *view) { m_controls->setTopControls(view); }
    // The content's background view (the bottom pumpkin goes just above it).
    QWidget *bgView() const { return m_bgView; }
    void setBgView(QWidget *view) { m_bgView = view; }

    // --- what the rest of the program asks of the window ---------------------------------------
    // YES when the results arrive, NO on the way back to the scan view.
    void prepareWindowForResults(bool results);
    // NO when the collector opens, YES when it closes.
    void makeInfoPanelVisible(bool visible) { m_controls->makeInfoPanelVisible(visible); }
    // A small target near the right end of the collector button, in window coordinates.
    QRectF frameOfCollectorView() const { return m_controls->frameOfCollectorView(); }
    // Keyboard focus to the search field, unless the search view is hidden.
    void makeSearchKey() { m_controls->makeSearchKey(); }
    // The controller asked the window to leave full screen on its way back from the results.
    void toggleFullScreenPerformed();
    // Flips the auto-collect button (observer of "com.orvane.Dupliqa.autoCollectStateChanged").
    void updateAutocollectState() { m_controls->updateAutocollectState(); }
    // YES to close now; NO while a scan runs, after opening the quit question on the window.
    bool windowShouldClose();

    // --- title bar ----------------------------------------------------------------------------
    double titleBarHeight() const { return m_titleBarHeight; }
    // At least minimumTitlebarHeight(). The first call also sets up the seasonal extras and
    // places the title artwork.
    void setTitleBarHeight(double height);
    TLTitlebarView *titleBarView() const { return m_titleBarView; }
    // Takes ownership; the previous title bar is deleted.
    void setTitleBarView(TLTitlebarView *view);

    // The desktop draws no title on our frameless window: title() is always empty, and the text
    // given to setTitle() names the window in the desktop's window lists.
    QString title() const { return QString(); }
    void setTitle(const QString &title);
    QString windowMenuTitle() const { return m_windowMenuTitle; }

    // Shows the window with its 55-point title bar, raised and active.
    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();
    // Lets the controller close the collector, then minimises.
    void miniaturize();
    // Moves and sizes the window (animated when asked), unless sharingIsActive() holds YES.
    // `reached` runs once the window stands at the frame (at once when not animated); not when
    // another frame is set first, or when the frame is not set at all.
    void setFrame(const QRect &frame, bool display, bool animate = false, std::function<void()> reached = {});

    // The view the controller gave as the window's content.
    virtual QWidget *contentView() const = 0;
    // The window takes ownership; the previous content view is handed back parentless and hidden.
    virtual QWidget *setContentView(QWidget *view) = 0;
    // Where the content lies for a window frame (window coordinates when given rect()).
    virtual QRect contentRectForFrameRect(const QRect &frame) const = 0;

    StyleMask styleMask() const { return m_styleMask; }
    virtual void setStyleMask(StyleMask mask);

    // Full screen is allowed only while the results are shown.
    bool canEnterFullScreen() const { return m_canEnterFullScreen; }
    // Enters or leaves full screen (the zoom button's command). Entering is ignored unless allowed.
    // The did-enter and did-exit steps follow from the event loop, as the desktop's transition ends.
    void toggleFullScreen();

    // The window's buttons at the left of the title bar (our stand-in for the desktop's buttons).
    BRTrafficLightsView *standardWindowButtons() const { return m_standardButtons; }

    // --- sheets -------------------------------------------------------------------------------
    // Shows `sheet` window-modal, just below the title bar, and calls `completion` with its result
    // once it is done. One sheet at a time: answers false (and does nothing) while one is up.
    bool beginSheet(QDialog *sheet, std::function<void(int result)> completion);
    // The quit-during-scan question as a sheet on this window; `done` hears whether Quit was
    // chosen. Answers false (and never calls `done`) when another sheet is already up.
    bool beginQuitQuestion(const QString &objectName, std::function<void(bool quit)> done);
    QDialog *attachedSheet() const { return m_attachedSheet; }
    // Where a sheet goes: `rect` is the spot proposed at the top of the content, in window coordinates.
    virtual QRect windowWillPositionSheet(QWidget *sheet, const QRect &rect) const = 0;

    // The view the title bar, the banner and the content live in.
    virtual QWidget *frameView() = 0;
    // Keeps the stacking: content and title bar, then the window buttons, then the edge grips.
    void raiseWindowChrome();

    // --- state --------------------------------------------------------------------------------
    bool preparedForAnimation() const { return m_controls->preparedForAnimation(); }
    QSize initialSize() const { return m_initialSize; }
    bool isReturningFromFullScreen() const { return m_toggleFullScreen; }
    bool shouldUpdateContentView() const { return m_shouldUpdateContentView; }
    bool sharingIsActive() const { return m_sharingIsActive; }
    void setSharingIsActive(bool active) { m_sharingIsActive = active; }
    bool isMovableByWindowBackground() const { return m_movableByWindowBackground; }
    void setMovableByWindowBackground(bool movable) { m_movableByWindowBackground = movable; }

    // The pumpkins (set once by the controller; the flag is always NO in this program).
    bool shouldShowHalloweenImages() const { return m_seasonal->shouldShowHalloweenImages(); }
    void setShouldShowHalloweenImages(bool show) { m_seasonal->setShouldShowHalloweenImages(show); }
    bool shouldShowCyberMonImages() const { return m_seasonal->shouldShowCyberMonImages(); }
    QWidget *cyberView() const { return m_seasonal->cyberView(); }

    // The move of the title artwork (0.45 s, ease in and out), ready once the results have been
    // shown; whoever moves the artwork sets its end value and starts it.
    QPropertyAnimation *windowTitleImageOriginAnimation() const
    {
        return m_controls->windowTitleImageOriginAnimation();
    }

    // --- resizing at the edges ----------------------------------------------------------------
    // The edges a press at `pos` (window coordinates) resizes: none unless the window is resizable
    // and not in full screen.
    Qt::Edges resizeEdgesAt(const QPoint &pos) const;
    // The same for a window of `size`, whatever its style.
    static Qt::Edges resizeEdgesAt(const QSize &size, const QPoint &pos);
    bool isInLiveResize() const;

    // Called by the edge grips: a press starts a live resize (by the desktop when it can, else by
    // following the pointer), moves follow it, and the release ends a resize we follow ourselves.
    void beginLiveResize(Qt::Edges edges, const QPointF &globalPosition);
    void continueLiveResize(const QPointF &globalPosition);
    void finishManualLiveResize();

    // --- window events ------------------------------------------------------------------------
    // The centre is stored after every move and every live resize; the results size after a live
    // resize in the results (states 7 to 10) unless it is the size the window started with.
    void windowDidMove();
    void windowDidEndLiveResize();
    virtual void windowWillEnterFullScreen();
    virtual void windowDidEnterFullScreen();
    virtual void windowWillExitFullScreen();
    virtual void windowDidExitFullScreen();

protected:
    DQMainWindow(const QSize &size, QWidget *parent);

    virtual void insertTitleBarView(TLTitlebarView *view) = 0;
    // Where the search view goes the first time: its bottom edge above the bar's bottom, and its height.
    virtual std::pair<int, int> searchViewPlacement() const { return {10, 32}; }
    // Once per process for each window class: the seasonal set-up has run.
    virtual bool &seasonalSetupDone() = 0;

    // Set-up steps shared by both classes, in the order the classes run them.
    void positionWindowAtStart();
    void observeApplicationAndNotifications();
    void createTitlebarView();
    void finishInitialSetup();

    virtual void recalculateFrameForTitleBarView();
    virtual void layoutTrafficLightsAndContent() = 0;
    virtual double minimumTitlebarHeight() const = 0;
    // What a move, a resize and a change of the active window do besides the common bookkeeping.
    virtual void windowDidResize();
    virtual void windowDidMoveExtra() {}
    virtual void windowDidChangeActivation();

    void displayWindowAndTitlebar();
    void setupTrafficLightsTrackingArea();
    void startFullScreenTransition();
    void endFullScreenTransition();
    // The end of the quit question: 0 is the Quit button, anything else Continue.
    void sheetDidEnd(int returnCode);
    virtual void windowWillBeginSheet();
    virtual void windowDidEndSheet();

    // The window buttons at x 14, 34 and 54, centred on the title bar (measured from its bottom).
    void placeStandardButtons();
    // Moves the back button to `x` (its y kept), sliding when animated.
    void moveBackButtonX(int x, bool animated) { m_controls->moveBackButtonX(x, animated); }
    // Puts `view` into `container` at `frame`, under the title bar, as the new `current` content;
    // the previous content comes back parentless and hidden (nothing when `view` is already current).
    QWidget *replaceContentView(QPointer<QWidget> &current, QWidget *view, QWidget *container, const QRect &frame);

    void setTitleBarHeightDirectly(double height) { m_titleBarHeight = height; }

    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void beginQuitDuringScanSheet();
    void updateGripsVisibility();
    void updateWindowShape();

    DQMainWindowOwner *m_owner = nullptr;
    DQTitleBarControls *m_controls;
    DQSeasonalDecorations *m_seasonal;
    DQWindowLiveResize *m_liveResize = nullptr;

    double m_titleBarHeight = 0;
    TLTitlebarView *m_titleBarView = nullptr;
    QString m_windowMenuTitle;
    QPointer<QWidget> m_bgView;
    QSize m_initialSize;
    bool m_toggleFullScreen = false;
    bool m_shouldUpdateContentView = false;
    bool m_sharingIsActive = false;

    BRTrafficLightsView *m_standardButtons = nullptr;
    StyleMask m_styleMask = StyleMask(Closable | Miniaturizable);
    bool m_canEnterFullScreen = false;
    bool m_movableByWindowBackground = false;
    QPointer<QDialog> m_attachedSheet;
    bool m_closeButtonEnabledBeforeSheet = true;
    QPointer<QPropertyAnimation> m_frameAnimation;

    // Full-screen bookkeeping: the state last reported, and whether the will-step already ran.
    bool m_fullScreenReported = false;
    bool m_fullScreenWillStepDone = false;

    // Moving by the background when the desktop cannot move the window for us.
    bool m_manualMove = false;
    QPointF m_moveStartGlobal;
    QPoint m_moveStartPosition;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DQMainWindow::StyleMask)
