/*
 * Builds the scan view's widgets inside the window and slides its four big buttons in and out of
 * the bottom row. The constructor lays everything out once, hands the round control its owner,
 * records each button's place as its home and parks all but the plus button. From then on the push
 * methods move a button between its home and a spot beside it. A dynamic property on the button
 * records which of the two it is heading for, and isButtonIn() and the Return key rely on that
 * record.
 */
#include "scan-window/DQScanView.h"

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQDropView.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowButtonCell.h"
#include "scan-window/DQScanWindowTexts.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQStatusTextView.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/SWScanItemControl.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QShortcut>

#include <algorithm>

namespace {

// The layout: a 300-point round control under the title bar, the two status lines below it and a
// row of big buttons at the bottom, one slot on each side.
constexpr int kControlSide = 300;
// Below a title bar inset t the control starts at t + 22 and the status lines at t + 22 + 300 + 18
// = t + 340, ending at t + 382.
constexpr int kControlGap = 22;
constexpr int kStatusGap = 18;
constexpr int kStatusHeight = 42;
constexpr int kStatusMargin = 36;
constexpr int kButtonMargin = 26;
constexpr int kPlusButtonWidth = 72;
constexpr int kShownTitleBarHeight = int(DQMainWindow::kShownTitleBarHeight);

// Set when a move starts, not when it ends, so it tells where the button is heading rather than
// where it is at the moment.
const char *const kAwayProperty = "dqPushedAway";
// The name by which pushButtonAway() finds a move still under way among the button's children.
const char *const kMoveAnimationName = "dqButtonMove";

} // namespace

QSize DQScanView::windowSize()
{
    return {600, 540};
}

DQScanView::DQScanView(DQMainWindow *window, SWScanItemControlOwner *controlOwner, QObject *parent)
    : QObject(parent), m_window(window)
{
    // Has to come first: the next two calls use the control and the button positions it creates.
    build();
    m_scanControl->setOwner(controlOwner);
    placeButtonsAtStart();
}

// A label without a parent has nobody else to delete it, while one with a parent is deleted along
// with that parent.
DQScanView::~DQScanView()
{
    // The title artwork belongs to the window once the window has shown it.
    if (m_windowTitleImage && !m_windowTitleImage->parentWidget())
        delete m_windowTitleImage;
}

void DQScanView::build()
{
    m_contentSuperview = new QWidget;
    // The style rule below selects by this name, which keeps the gradient off the child widgets.
    m_contentSuperview->setObjectName(QStringLiteral("scanWindowContent"));
    // A soft light ground, a little darker towards the bottom where the buttons sit.
    m_contentSuperview->setAttribute(Qt::WA_StyledBackground, true);
    m_contentSuperview->setStyleSheet(QStringLiteral(
        "#scanWindowContent { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f8fa, stop:1 #e9ecf0); }"));
    // Comes before the layout, which reads the content view's size and, in topInset(), maps its
    // origin into the window; that mapping needs the window as an ancestor.
    m_window->setContentView(m_contentSuperview);
    m_window->setBgView(m_contentSuperview);

    m_scanView = new QWidget(m_contentSuperview);
    m_scanView->setObjectName(QStringLiteral("scanView"));
    m_scanView->setGeometry(m_contentSuperview->rect());
    m_contentSuperview->installEventFilter(this);

    // All places below follow from the size at this moment. A later resize changes the scan view
    // alone and does not lay out its children again, so the window should already have its scan
    // size here.
    const QSize size = m_scanView->size();
    const int topInset = this->topInset();

    m_dropView = new DQDropView(m_scanView);
    m_dropView->setObjectName(QStringLiteral("dropView"));
    const int controlTop = topInset + kControlGap;
    // The drop area reaches from the title bar to the middle of the gap above the status lines: 22
    // + 300 + 9 = 331 points high.
    m_dropView->setGeometry(0, topInset, size.width(), kControlGap + kControlSide + kStatusGap / 2);
    m_scanControl = new SWScanItemControl(m_dropView);
    m_scanControl->setObjectName(QStringLiteral("scanControl"));
    // The control is a child of the drop view, so the inset is taken off again and y is 22. In a
    // view 600 wide x is 150.
    m_scanControl->setGeometry((size.width() - kControlSide) / 2, controlTop - topInset, kControlSide, kControlSide);
    m_dropView->setScanControl(m_scanControl);

    m_statusView = new DQStatusTextView(m_scanView);
    m_statusView->setObjectName(QStringLiteral("statusView"));
    m_statusView->setGeometry(kStatusMargin, controlTop + kControlSide + kStatusGap, size.width() - 2 * kStatusMargin,
                              kStatusHeight);

    const auto makeButton = [this](const QString &name, int tag) {
        auto *button = new DQScanWindowButtonCell(m_scanView);
        button->setObjectName(name);
        button->setTag(tag);
        // The buttons can be reached with the Tab key, but a click does not move the focus to
        // them.
        button->setFocusPolicy(Qt::TabFocus);
        return button;
    };
    m_plusButton = makeButton(QStringLiteral("plusButton"), 11);
    m_stopButton = makeButton(QStringLiteral("stopButton"), 11);
    m_showResultsButton = makeButton(QStringLiteral("showResultsButton"), 1);
    m_startScanButton = makeButton(QStringLiteral("startScanButton"), 1);

    m_plusButton->setText(QStringLiteral("+"));
    m_plusButton->setToolTip(DQScanWindowTexts::buttonText(QStringLiteral("ButtonToolTip_Add")));
    m_startScanButton->setText(DQScanWindowTexts::buttonText(QStringLiteral("ButtonTitle_StartScan")));

    // Each slot is wide enough for every title its button takes, so its place never changes.
    const auto widestTitle = [](DQScanWindowButtonCell *button, const QStringList &keys) {
        int width = 0;
        // The size hint follows the text on the button, so each title is put on in turn to be
        // measured and the text found here is restored afterwards.
        const QString shown = button->text();
        for (const QString &key : keys) {
            button->setText(DQScanWindowTexts::buttonText(key));
            width = std::max(width, button->sizeHint().width());
        }
        button->setText(shown);
        return width;
    };
    const int stopWidth =
        widestTitle(m_stopButton, {QStringLiteral("ButtonTitle_CancelScan"), QStringLiteral("ButtonTitle_NewScan")});
    const int resultsWidth = widestTitle(m_showResultsButton, {QStringLiteral("ButtonTitle_StopAndShowResults"),
                                                               QStringLiteral("ButtonTitle_ShowResults")});
    const int startWidth = std::max(m_startScanButton->sizeHint().width(), 120);
    // The row's lower edge lies 4 points inside the bottom margin: in a view 540 high it is at 540
    // - 26 + 4 = 518.
    const int rowTop = size.height() - kButtonMargin + 4 - int(DQScanWindowButtonCell::kRowHeight);
    const int height = int(DQScanWindowButtonCell::kRowHeight);
    // Plus and stop share a left edge, and results and start share a right edge, so the two
    // buttons of a pair overlap when both are at home.
    m_plusButton->setGeometry(kButtonMargin, rowTop, kPlusButtonWidth, height);
    m_stopButton->setGeometry(kButtonMargin, rowTop, std::max(stopWidth, 140), height);
    // The same minimum of 140 must be used for the position and for the width, or the right edge
    // would leave its margin; in a view 600 wide that edge is at 574.
    m_showResultsButton->setGeometry(size.width() - kButtonMargin - std::max(resultsWidth, 140), rowTop,
                                     std::max(resultsWidth, 140), height);
    m_startScanButton->setGeometry(size.width() - kButtonMargin - startWidth, rowTop, startWidth, height);

    // Return starts the scan of the dropped folders, as the start button's key equivalent.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Qt has separate key codes for Return and the keypad's Enter, so each gets its own
        // shortcut.
        auto *shortcut = new QShortcut(key, m_scanView);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcut belongs to the whole scan view, not to the button, so the button's
            // state has to be tested here. Without the test for being in, the key could act on a
            // button that is away but enabled.
            if (m_startScanButton->isEnabled() && isButtonIn(m_startScanButton) && m_scanView->isVisible())
                Q_EMIT startKeyPressed();
        });
    }

    // The scan view's title artwork.
    auto *title = new QLabel(QStringLiteral("Dupliqa"));
    title->setObjectName(QStringLiteral("windowTitleImage"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #46505b; background: transparent;"));
    title->resize(200, kShownTitleBarHeight);
    // Lets clicks on the title reach the widget beneath it.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_windowTitleImage = title;
    m_window->setWindowTitleImage(title);

    // The results' search field waits, hidden, until the results place it in the title bar.
    m_searchField = new DQSearchField(m_window);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->hide();
    m_window->setSearchView(m_searchField);
}

// Gives the buttons their starting state without animation. It must run once, after build(): it
// takes the current positions as the homes, and a second run would record the parked positions
// instead and shift every later move.
void DQScanView::placeButtonsAtStart()
{
    m_plusButtonOrigin = m_plusButton->pos();
    m_stopButtonOrigin = m_stopButton->pos();
    m_showResultsButtonOrigin = m_showResultsButton->pos();
    m_startScanButtonOrigin = m_startScanButton->pos();
    // Everything but the plus button waits off to the side until its moment comes.
    const auto placeAway = [](QAbstractButton *button, const QPoint &home, int offset) {
        // Sets by hand what pushButtonAway() leaves behind at the end of a move out: position,
        // record, mouse handling and opacity.
        button->move(home + QPoint(offset, 0));
        button->setProperty(kAwayProperty, true);
        button->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        DQViewAlpha::setAlphaValue(button, 0);
    };
    placeAway(m_stopButton, m_stopButtonOrigin, kStopButtonAwayOffset);
    placeAway(m_showResultsButton, m_showResultsButtonOrigin, kResultsButtonAwayOffset);
    placeAway(m_startScanButton, m_startScanButtonOrigin, kStartButtonAwayOffset);
    // The stop button is not disabled along with these two, because pushStopButtonAway() does not
    // touch the enabled state and so would not turn it on again.
    m_showResultsButton->setEnabled(false);
    m_startScanButton->setEnabled(false);
    m_plusButton->setProperty(kAwayProperty, false);
    DQViewAlpha::setAlphaValue(m_plusButton, 1);
}

// Gives the height the content must leave free at its top. With a bar of 40, content starting at y
// = 0 gets 40, at 28 it gets 12, and at 50 it gets 0 instead of a negative inset.
int DQScanView::topInset() const
{
    // The content may begin under the title bar (full-size window) or below the standard strip.
    return std::max(0, kShownTitleBarHeight - m_contentSuperview->mapTo(m_window, QPoint()).y());
}

bool DQScanView::eventFilter(QObject *watched, QEvent *event)
{
    // Follows the container only while the scan view is still its child. Just the size changes, so
    // a slide that is moving the view keeps control of its position. The event is passed on
    // afterwards.
    if (watched == m_contentSuperview && event->type() == QEvent::Resize && m_scanView &&
        m_scanView->parentWidget() == m_contentSuperview)
        m_scanView->resize(m_contentSuperview->size());
    return QObject::eventFilter(watched, event);
}

// --- button titles ---------------------------------------------------------------------------------

void DQScanView::setStopButtonCancels(bool cancels)
{
    // Both titles were measured in build(), so changing between them needs no new geometry.
    DQScanWindowTexts::setButtonTexts(
        m_stopButton, cancels ? QStringLiteral("ButtonTitle_CancelScan") : QStringLiteral("ButtonTitle_NewScan"),
        cancels ? QStringLiteral("ButtonToolTip_CancelScan") : QStringLiteral("ButtonToolTip_NewScan"));
    // Kept in step with the title, so this method should be the one place where the button's
    // meaning changes.
    m_stopButtonCancels = cancels;
}

void DQScanView::setResultsButtonStopsScan(bool stopsScan)
{
    // Changes the texts alone; whether the button is in and enabled is up to
    // pushResultsButtonAway().
    DQScanWindowTexts::setButtonTexts(
        m_showResultsButton,
        stopsScan ? QStringLiteral("ButtonTitle_StopAndShowResults") : QStringLiteral("ButtonTitle_ShowResults"),
        stopsScan ? QStringLiteral("ButtonToolTip_StopAndShowResults") : QStringLiteral("ButtonToolTip_ShowResults"));
}

// --- button moves -----------------------------------------------------------------------------------

bool DQScanView::isButtonIn(const QAbstractButton *button)
{
    // A null button counts as not in. A button that was never given the property counts as in,
    // because a missing property converts to false.
    return button && !button->property(kAwayProperty).toBool();
}

// Starts a move and a fade and returns at once. The record, the mouse handling and, if asked for,
// the enabled state change immediately, while position and opacity follow over the animation's
// time. Callers can therefore rely on isButtonIn() right after the call, but not on the button's
// position.
void DQScanView::pushButtonAway(QAbstractButton *button, const QPoint &home, int awayOffset, bool away,
                                bool changeEnabled)
{
    button->setProperty(kAwayProperty, away);
    // A button on its way out takes no clicks, wherever it still shows.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, away);
    if (changeEnabled)
        button->setEnabled(!away);

    // Worked out from the home, not from the current position, so interrupted moves do not add up.
    // With a home at x = 26 and an offset of -100 the target is -74.
    const QPoint target = away ? home + QPoint(awayOffset, 0) : home;
    auto *previous = button->findChild<QPropertyAnimation *>(QLatin1String(kMoveAnimationName));
    if (previous) {
        // A stopped animation is deleted later by the event loop and stays a child until then.
        // Without its name it cannot be found in place of the new one if another call follows
        // quickly.
        previous->setObjectName(QString());
        previous->stop();
    }
    auto *move = new QPropertyAnimation(button, "pos", button);
    move->setObjectName(QLatin1String(kMoveAnimationName));
    move->setDuration(kButtonMoveMilliseconds);
    move->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut));
    // No start value is set, so the move begins wherever the button stands, even halfway through
    // an earlier one, and does not jump.
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
    // Uses the same duration as the move, so both end together.
    DQViewAlpha::animateAlphaValue(button, away ? 0 : 1, kButtonMoveMilliseconds);
}

void DQScanView::pushPlusButtonAway(bool away)
{
    pushButtonAway(m_plusButton, m_plusButtonOrigin, kPlusButtonAwayOffset, away, true);
}

// The one push that leaves the enabled state as it is; while the button is away, the mouse
// attribute alone keeps clicks off it.
void DQScanView::pushStopButtonAway(bool away)
{
    pushButtonAway(m_stopButton, m_stopButtonOrigin, kStopButtonAwayOffset, away, false);
}

// Moving the button in also enables it, so a caller that wants it visible but disabled has to
// disable it after this call.
void DQScanView::pushResultsButtonAway(bool away)
{
    pushButtonAway(m_showResultsButton, m_showResultsButtonOrigin, kResultsButtonAwayOffset, away, true);
}

// Moving it in also enables it, which together with the record satisfies the button part of the
// Return key's test; moving it out switches the key off at once, before the animation ends.
void DQScanView::pushStartScanButtonAway(bool away)
{
    pushButtonAway(m_startScanButton, m_startScanButtonOrigin, kStartButtonAwayOffset, away, true);
}
