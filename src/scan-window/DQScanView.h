#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class DQDropView;
class DQMainWindow;
class DQScanWindowButtonCell;
class DQSearchField;
class DQStatusTextView;
class QAbstractButton;
class QWidget;
class SWScanItemControl;
class SWScanItemControlOwner;

// The scan view as the interface file laid it out, built into the main window: a 300-point round
// drop and progress control under the title bar, the two status lines below it and a row of four
// big buttons at the bottom (plus and stop share the left slot, show results and start scan the
// right one), with the title artwork and the results' search field handed to the window. Only the
// plus button stands in at first; the others wait off to the side until the scan window pushes
// them in (0.45 s slides with a fade).
//
// The views belong to the window through their Qt parents. Main thread only.
class DQScanView : public QObject
{
    Q_OBJECT

public:
    // Where the buttons slide when pushed away, relative to their home position.
    static constexpr int kPlusButtonAwayOffset = -400;
    static constexpr int kStopButtonAwayOffset = -300;
    static constexpr int kResultsButtonAwayOffset = 300;
    static constexpr int kStartButtonAwayOffset = 300;
    static constexpr int kButtonMoveMilliseconds = 450;
    // The scan window's size, as the main window is made.
    static QSize windowSize();

    // Builds the views into the window; the round control reports to its owner.
    DQScanView(DQMainWindow *window, SWScanItemControlOwner *controlOwner, QObject *parent = nullptr);
    ~DQScanView() override;

    QWidget *contentSuperview() const { return m_contentSuperview; }
    // How far the content container reaches under the title bar: what a view placed in it keeps
    // clear at its top.
    int topInset() const;
    QWidget *scanView() const { return m_scanView; }
    DQDropView *dropView() const { return m_dropView; }
    SWScanItemControl *scanControl() const { return m_scanControl; }
    DQStatusTextView *statusView() const { return m_statusView; }
    DQScanWindowButtonCell *plusButton() const { return m_plusButton; }
    DQScanWindowButtonCell *stopButton() const { return m_stopButton; }
    DQScanWindowButtonCell *showResultsButton() const { return m_showResultsButton; }
    DQScanWindowButtonCell *startScanButton() const { return m_startScanButton; }
    DQSearchField *searchField() const { return m_searchField; }
    // Each button's home in the laid-out scan view.
    QPoint plusButtonOrigin() const { return m_plusButtonOrigin; }
    QPoint stopButtonOrigin() const { return m_stopButtonOrigin; }
    QPoint showResultsButtonOrigin() const { return m_showResultsButtonOrigin; }
    QPoint startScanButtonOrigin() const { return m_startScanButtonOrigin; }

    // The stop button cancels the running scan, or starts a new one; its title and tool tip say which.
    bool stopButtonCancels() const { return m_stopButtonCancels; }
    void setStopButtonCancels(bool cancels);
    // The results button stops the running scan to show what it found so far, or shows the
    // results of the scan that ended.
    void setResultsButtonStopsScan(bool stopsScan);

    // Whether a button stands at home (true) or has been pushed away, as last asked.
    static bool isButtonIn(const QAbstractButton *button);
    // The plus, results and start buttons are enabled exactly while in; the stop button keeps its
    // enabled state.
    void pushPlusButtonAway(bool away);
    void pushStopButtonAway(bool away);
    void pushResultsButtonAway(bool away);
    void pushStartScanButtonAway(bool away);

Q_SIGNALS:
    // Return or Enter while the start button stands in, enabled, and the scan view shows.
    void startKeyPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void placeButtonsAtStart();
    void pushButtonAway(QAbstractButton *button, const QPoint &home, int awayOffset, bool away, bool changeEnabled);

    DQMainWindow *m_window;
    QWidget *m_contentSuperview = nullptr;
    QWidget *m_scanView = nullptr;
    DQDropView *m_dropView = nullptr;
    SWScanItemControl *m_scanControl = nullptr;
    DQStatusTextView *m_statusView = nullptr;
    DQScanWindowButtonCell *m_plusButton = nullptr;
    DQScanWindowButtonCell *m_stopButton = nullptr;
    DQScanWindowButtonCell *m_showResultsButton = nullptr;
    DQScanWindowButtonCell *m_startScanButton = nullptr;
    QPointer<QWidget> m_windowTitleImage;
    DQSearchField *m_searchField = nullptr;
    QPoint m_plusButtonOrigin;
    QPoint m_stopButtonOrigin;
    QPoint m_showResultsButtonOrigin;
    QPoint m_startScanButtonOrigin;
    bool m_stopButtonCancels = false;
};
