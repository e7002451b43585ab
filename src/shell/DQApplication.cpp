/*
 * Routes quitting and menu actions to the application delegate. A quit event asks the delegate and
 * reports its answer through the event's accepted flag. A termination signal takes a longer path:
 * its handler only writes a byte to a pipe, a notifier on the read end wakes the event loop, and
 * the delegate is then told to end without questions. Menu actions are run by the delegate first
 * and reported to analytics afterwards.
 */
#include "shell/DQApplication.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQLog.h"
#include "shell/DupliqaAppDelegate.h"

#include <QAction>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler's only job: wake the event loop through this pipe (the one thing that is safe
// to do from a handler). Read end first.
int s_signalPipe[2] = {-1, -1};

void onTerminationSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno, and write() may change it, so
    // the old value is put back.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // The result is ignored: if the pipe is full, the bytes already in it wake the loop just as
    // well.
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

DQApplication::DQApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(DupliqaAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    installTerminationSignals();
}

// Puts the default handling back, so a signal that comes during the rest of the shutdown ends the
// process instead of writing to a pipe nobody reads any more.
DQApplication::~DQApplication()
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signalNumber, SIG_DFL);
}

// Until a delegate is set, quit events take Qt's usual route and a termination signal simply exits
// the event loop.
void DQApplication::setDelegate(DupliqaAppDelegate *delegate)
{
    m_delegate = delegate;
}

// Null when there is no application object yet or when it is of another class.
DQApplication *DQApplication::sharedApplication()
{
    return qobject_cast<DQApplication *>(QCoreApplication::instance());
}

bool DQApplication::event(QEvent *event)
{
    // Returning true means the event was handled, also when the delegate refuses; the refusal
    // shows only in the accepted flag.
    if (event->type() == QEvent::Quit && m_delegate) {
        // Accepted only when the quit goes ahead; the delegate ends the event loop itself then.
        event->setAccepted(m_delegate->terminate(this));
        return true;
    }
    return QApplication::event(event);
}

void DQApplication::installTerminationSignals()
{
    // An existing pipe is used again. Non-blocking matters at both ends: the handler must not hang
    // on a full pipe, nor the reading loop on an empty one. Close-on-exec keeps the pipe out of
    // programs started from here. On failure no handler is installed.
    if (s_signalPipe[0] < 0 && ::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        DQLog::write(QStringLiteral("Termination signals will end Dupliqa without saving: no pipe for them."));
        return;
    }
    // Pipe and notifier come before the handlers, as a handler running earlier would have nowhere
    // to write.
    m_signalNotifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &DQApplication::terminationSignalArrived);
    struct sigaction action
    {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where possible, instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

void DQApplication::terminationSignalArrived()
{
    char bytes[16];
    // Empties the pipe, or the notifier would fire again for the leftover bytes. Twenty waiting
    // bytes are read as 16 and 4, and the next read fails and ends the loop. Their values are not
    // looked at, so all three signals act alike and a burst counts as one.
    while (::read(s_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_delegate)
        m_delegate->terminateWithoutQuestions();
    else
        QCoreApplication::exit(0);
}

// Returns whether the target performed the action; the reporting never changes the answer. Run
// from a menu item, "newScan" is reported as "New Scan"; run from another sender, or with none, it
// is performed but not reported.
bool DQApplication::sendAction(const QString &action, DupliqaAppDelegate *target, QObject *sender)
{
    if (!target || !target->performAction(action, sender))
        return false;
    if (!qobject_cast<QAction *>(sender))
        return true;
    const auto label = menuMapping().constFind(action);
    // An action without a label is still performed, just not reported.
    if (label != menuMapping().constEnd()) {
        DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, QStringLiteral("Menu Items")},
                                                     {BRAnalyticsEventAction, *label},
                                                     {BRAnalyticsEventLabel, QString()},
                                                     {BRAnalyticsEventValue, 1}});
    }
    return true;
}

// Maps the action names that sendAction() receives to report labels. The table is built at the
// first call and shared from then on, so the iterators taken from separate calls belong to the
// same hash.
const QHash<QString, QString> &DQApplication::menuMapping()
{
    // The labels are the reports' names and keep their exact characters: some end in three full
    // stops, others in the ellipsis character. Rating and feedback have no items here but keep their
    // labels, so the reports stay one table.
    static const QHash<QString, QString> mapping{
        {QStringLiteral("scanPictures"), QStringLiteral("Pictures")},
        {QStringLiteral("scanDocuments"), QStringLiteral("Documents")},
        {QStringLiteral("supportAction"), QStringLiteral("Contact Support")},
        {QStringLiteral("requestFeatureAction"), QStringLiteral("Suggest a Feature...")},
        {QStringLiteral("backToScanAction"), QStringLiteral("Back to Scan")},
        {QStringLiteral("openFile"), QStringLiteral("Add Folder...")},
        {QStringLiteral("keepAllMostRecentFiles"), QStringLiteral("Keep the Newest Files")},
        {QStringLiteral("keepAllOldestFiles"), QStringLiteral("Keep the Oldest Files")},
        {QStringLiteral("toggleFullScreen"), QStringLiteral("Enter Full Screen")},
        {QStringLiteral("showResultsAction"), QStringLiteral("Show Results")},
        {QStringLiteral("collectDuplicatesOfFolder"), QStringLiteral("Select All Duplicates in...")},
        {QStringLiteral("autoCollect"), QStringLiteral("Auto Select Duplicates")},
        {QStringLiteral("showCollector"), QStringLiteral("Show Selected Duplicates")},
        {QStringLiteral("rescan"), QStringLiteral("Rescan")},
        {QStringLiteral("scanDownloads"), QStringLiteral("Downloads")},
        {QStringLiteral("rateOnAppStore"), QStringLiteral("Rate Dupliqa on App Store...")},
        {QStringLiteral("putAllFilesBack"), QStringLiteral("Deselect All Duplicates")},
        {QStringLiteral("scanDesktop"), QStringLiteral("Desktop")},
        {QStringLiteral("showWelcomeTutorial"), QStringLiteral("Show Welcome Tutorial")},
        {QStringLiteral("showAboutPanel"), QStringLiteral("About Dupliqa")},
        {QStringLiteral("FAQAction"), QStringLiteral("Dupliqa Help")},
        {QStringLiteral("searchAction"), QStringLiteral("Find\u2026")},
        {QStringLiteral("scanMusic"), QStringLiteral("Music")},
        {QStringLiteral("showPreferences"), QStringLiteral("Preferences\u2026")},
        {QStringLiteral("newScan"), QStringLiteral("New Scan")},
        {QStringLiteral("scanMovies"), QStringLiteral("Movies")},
        {QStringLiteral("exportSelectedDupes"), QStringLiteral("Export Selected Duplicates as List...")},
        {QStringLiteral("feedbackAction"), QStringLiteral("Provide Feedback\u2026")},
        {QStringLiteral("scanHomeFolder"), QStringLiteral("Home Folder")},
    };
    return mapping;
}
