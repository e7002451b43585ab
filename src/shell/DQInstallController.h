#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DQUserDefaults;

// The offer, at quit, to install the program for the user when it runs from somewhere else (an
// unpacked download, a build folder). Installing copies the running executable into the user's
// Applications folder (~/Applications) and adds a desktop entry for that copy to
// $XDG_DATA_HOME/applications, so the desktop's launcher finds it. The running program is neither
// moved nor restarted.
//
// The copy is written beside its target under a temporary name and renamed into place, so a copy
// that fails half-way leaves an earlier installed copy untouched.
//
// Main thread (the questions are message boxes).
class DQInstallController
{
public:
    static const QString SuppressAppShouldBeMovedKey; // "SuppressAppShouldBeMoved"
    static const QString DesktopEntryFileName;        // "com.orvane.Dupliqa.desktop"
    static const QString IconFileName;                // "dupliqa.svg"

    struct OfferAnswer
    {
        bool install = false;
        bool suppress = false; // "do not ask again" was ticked
    };

    struct Environment
    {
        // Default: QCoreApplication::applicationFilePath().
        QString applicationFilePath;
        // Default: DQStandardFolders::applications().
        QString applicationsFolder;
        // Where the desktop entry and its icon go below "applications" and "icons". Default:
        // DQStandardFolders::dataHome().
        QString dataHome;
        // Default: the standard user defaults.
        DQUserDefaults *defaults = nullptr;
        // The questions and the failure report. Defaults: message boxes when the program runs on a
        // real display; on the offscreen and minimal platforms (tests, CI) nobody could answer, so
        // the offer is declined without asking.
        std::function<OfferAnswer()> askToInstall;
        std::function<bool()> askToOverwrite;
        std::function<void()> reportInstallationFailure;
    };

    DQInstallController() = delete;

    // The offer with the default environment.
    static void handleApplicationLaunchOutOfAppsFodler();
    static void handleApplicationLaunchOutOfAppsFodler(Environment environment);

    // Whether a program in `folder` counts as installed: in the Applications folder or below it, or
    // in one of the system's program folders (/usr, /opt, and the /app and /snap trees of the
    // sandboxed package formats).
    static bool isInstalledLocation(const QString &folder, const QString &applicationsFolder);

    // Copies `source` to `target` (made executable) through a temporary file beside it, renamed into
    // place once complete. On failure nothing at `target` has changed and *error says why.
    static bool installCopy(const QString &source, const QString &target, QString *error = nullptr);

    // Writes the desktop entry (and the icon it names) for the executable below `dataHome`.
    static bool writeDesktopEntry(const QString &executable, const QString &dataHome, QString *error = nullptr);

    // The path as one argument of a desktop entry's "Exec" value: quoted and escaped as the
    // desktop entry rules say, so that any path reads back as the same single argument.
    static QString desktopEntryExecArgument(const QString &path);

    // A person can answer questions: the program runs on a real display.
    static bool canAskQuestions();
};
