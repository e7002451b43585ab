/*
 * These tests run the offer to install the program into the applications folder against a
 * temporary directory tree, with scripted answers in place of dialogs. A test puts files into the
 * tree, sets the answers and calls runOffer(), which hands the controller an environment whose
 * callbacks count each question. It then looks at what changed: the file in the applications
 * folder, the desktop entry under the data folder and the key in the defaults. Copying,
 * recognising an installed location and quoting a path for a desktop entry are also tested
 * directly, without the offer.
 */
#include "shell/DQInstallController.h"

#include "platform/DQUserDefaults.h"
#include "shell/OVAppLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A file that is missing or cannot be opened gives the same empty result as an empty file. The
// table of answers relies on this: an empty expected content there means that nothing was
// installed.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh fixture, so files, defaults, answers and counters start anew. Within one
// test they carry over from one runOffer() to the next, and a loop over cases has to reset what it
// depends on.
class DQInstallControllerTest : public ::testing::Test
{
protected:
    // The offer for a program at `programPath`, with scripted answers.
    void runOffer(const QString &programPath)
    {
        DQInstallController::Environment environment;
        environment.applicationFilePath = programPath;
        environment.applicationsFolder = applications;
        environment.dataHome = dataHome;
        environment.defaults = &defaults;
        // The callbacks read the answers through `this` at the moment the question is asked, and
        // the counters show whether it was asked at all.
        environment.askToInstall = [this] {
            ++offers;
            return answer;
        };
        environment.askToOverwrite = [this] {
            ++overwriteQuestions;
            return overwrite;
        };
        environment.reportInstallationFailure = [this] { ++failures; };
        DQInstallController::handleApplicationLaunchOutOfAppsFodler(environment);
    }

    QStringList filesIn(const QString &folder) const
    {
        // Hidden and system entries are listed too, so a leftover temporary file with a leading
        // dot would be noticed. Subfolders are not listed.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The tree has to stay the first member: the paths and the defaults below are initialised from
    // it in order of declaration, and it is destroyed after them.
    dqtest::TempTree tree;
    const QString applications = tree.mkdir(QStringLiteral("home/Applications"));
    const QString dataHome = tree.mkdir(QStringLiteral("home/.local/share"));
    // The installed copy keeps the file name of its source, so this download is expected at
    // home/Applications/dupliqa.
    const QString download = tree.write(QStringLiteral("Downloads/dupliqa"), "new program");
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};

    // The first flag is the consent to install, the second the wish not to be asked again. Each
    // test that calls runOffer() sets both beforehand.
    DQInstallController::OfferAnswer answer;
    bool overwrite = true;
    int offers = 0;
    int overwriteQuestions = 0;
    int failures = 0;
};

// Locations are compared by whole folder names, not by leading characters:
// "/home/ann/ApplicationsOld" begins with the text of the applications folder and "/usrlocal/bin"
// with "/usr", yet both must count as outside. Subfolders such as "Applications/Tools" count as
// inside.
TEST(DQInstallControllerLocationTest, onlyProgramsOutsideTheApplicationsAndSystemFoldersGetTheOffer)
{
    const QString applications = QStringLiteral("/home/ann/Applications");
    struct Case
    {
        const char *folder;
        bool installed;
    };
    const Case cases[] = {
        {"/home/ann/Applications", true},
        {"/home/ann/Applications/Tools", true},
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/opt/dupliqa", true},
        {"/home/ann/ApplicationsOld", false},
        {"/home/ann/Desktop", false},
        {"/usrlocal/bin", false},
        {"/tmp/build/src", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(DQInstallController::isInstalledLocation(QString::fromLatin1(c.folder), applications), c.installed);
    }
}

// The target exists before each attempt, so this covers replacing a program, where a copy that
// removed the old file first would leave the user with nothing.
TEST_F(DQInstallControllerTest, aFailedCopyLeavesTheInstalledProgramInPlace)
{
    const QString installed = tree.write(QStringLiteral("home/Applications/dupliqa"), "old program");
    // A source that vanished, and one that cannot be read as a file.
    const QString sources[] = {tree.filePath(QStringLiteral("Downloads/gone")), tree.mkdir(QStringLiteral("Folder"))};
    for (const QString &source : sources) {
        SCOPED_TRACE(source.toStdString());
        QString error;
        // A failure has to show in both ways a caller can see it, the return value and a text in
        // `error`.
        EXPECT_FALSE(DQInstallController::installCopy(source, installed, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(contentOf(installed), QByteArray("old program"));
        // No half-written temporary copy is left behind either.
        EXPECT_EQ(filesIn(applications), QStringList{QStringLiteral("dupliqa")});
    }
}

TEST_F(DQInstallControllerTest, theOfferFailingToCopyReportsItAndKeepsTheOldCopy)
{
    // The old copy bears the name of the missing source, because the target is built from the
    // source's file name. With another name there would be nothing to overwrite and the second
    // question would not come up.
    const QString installed = tree.write(QStringLiteral("home/Applications/vanished"), "old program");
    answer = {true, false};
    // filePath() merely names a place in the tree; nothing is written there, so the copy fails
    // after both questions were answered with yes.
    runOffer(tree.filePath(QStringLiteral("Downloads/vanished")));

    EXPECT_EQ(offers, 1);
    EXPECT_EQ(overwriteQuestions, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(contentOf(installed), QByteArray("old program"));
    // The desktop entry may be written only after the copy succeeded; otherwise a failed
    // installation would still change what the desktop offers to start.
    EXPECT_FALSE(QFileInfo::exists(dataHome + QStringLiteral("/applications/com.orvane.Dupliqa.desktop")));
}

TEST_F(DQInstallControllerTest, installingCopiesTheProgramAndAddsADesktopEntryThatStartsTheCopy)
{
    // `overwrite` is true by default, so this old program is replaced and the content check below
    // proves a real replacement, not just a first copy.
    tree.write(QStringLiteral("home/Applications/dupliqa"), "old program");
    answer = {true, false};
    runOffer(download);

    const QString installed = applications + QStringLiteral("/dupliqa");
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(contentOf(installed), QByteArray("new program"));
    // The desktop entry starts this file directly, so it needs execute permission.
    EXPECT_TRUE(QFileInfo(installed).isExecutable());
    EXPECT_EQ(filesIn(applications), QStringList{QStringLiteral("dupliqa")});
    const QString entry = dataHome + QStringLiteral("/applications/com.orvane.Dupliqa.desktop");
    // The entry is read back with the launcher's own parser, so the test checks the command that
    // would really be started and does not depend on how the path is quoted.
    const std::optional<QStringList> command =
        OVAppLauncher::execArguments(OVAppLauncher::desktopEntryValue(entry, QStringLiteral("Exec")));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(*command, QStringList{installed});
    EXPECT_EQ(OVAppLauncher::desktopEntryValue(entry, QStringLiteral("Name")), QStringLiteral("Dupliqa"));
    // The value is a list whose items each end in a semicolon; the type inode/directory offers the
    // program for opening folders.
    EXPECT_EQ(OVAppLauncher::desktopEntryValue(entry, QStringLiteral("MimeType")), QStringLiteral("inode/directory;"));
    const QString icon = OVAppLauncher::desktopEntryValue(entry, QStringLiteral("Icon"));
    EXPECT_TRUE(QFileInfo(icon).isFile()) << icon.toStdString();
    // The second flag of the answer was false, so the key must not be written at all. A stored
    // false would fail here too.
    EXPECT_FALSE(defaults.contains(DQInstallController::SuppressAppShouldBeMovedKey));
}

// Each row is one path through the offer. In "declined for good" the answer {false, true} copies
// nothing and still sets the key, so refusing and silencing the offer are independent of each
// other.
TEST_F(DQInstallControllerTest, theAnswersDecideWhatIsCopiedAndWhetherTheOfferComesAgain)
{
    struct Case
    {
        const char *name;
        bool alreadyInstalled;
        DQInstallController::OfferAnswer answer;
        bool overwrite;
        // Empty means that no program is there afterwards.
        QByteArray installedAfter;
        bool suppressedAfter;
    };
    const Case cases[] = {
        {"declined", false, {false, false}, true, QByteArray(), false},
        {"declined for good", false, {false, true}, true, QByteArray(), true},
        {"installed, asked again next time", false, {true, false}, true, "new program", false},
        {"installed for good", false, {true, true}, true, "new program", true},
        // Keeping the old copy ends the offer before the box is looked at.
        {"old copy kept", true, {true, true}, false, "old program", false},
        {"old copy replaced", true, {true, true}, true, "new program", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString installed = applications + QStringLiteral("/dupliqa");
        // The cases share one fixture, so the copy and the key left by the previous case are
        // removed first. Removing a file that isn't there does no harm.
        QFile::remove(installed);
        defaults.removeObject(DQInstallController::SuppressAppShouldBeMovedKey);
        // The value of `overwrite` matters just for the rows that start with an old copy; in the
        // others there is nothing to replace.
        if (c.alreadyInstalled)
            tree.write(QStringLiteral("home/Applications/dupliqa"), "old program");
        answer = c.answer;
        overwrite = c.overwrite;
        runOffer(download);

        EXPECT_EQ(contentOf(installed), c.installedAfter);
        EXPECT_EQ(defaults.boolForKey(DQInstallController::SuppressAppShouldBeMovedKey), c.suppressedAfter);
    }
}

// The program lies in a subfolder, which counts as installed. The answers would agree to
// everything, so an offer made by mistake would show in the counter and in the key.
TEST_F(DQInstallControllerTest, aProgramRunningFromTheApplicationsFolderIsNeverOffered)
{
    const QString running = tree.write(QStringLiteral("home/Applications/Tools/dupliqa"), "installed");
    answer = {true, true};
    runOffer(running);
    EXPECT_EQ(offers, 0);
    EXPECT_EQ(contentOf(running), QByteArray("installed"));
    EXPECT_FALSE(defaults.contains(DQInstallController::SuppressAppShouldBeMovedKey));
}

// The quoting has to survive spaces, quotes, dollar signs, backticks, backslashes, percent signs
// and line breaks. A percent sign matters because field codes such as %F start with one.
TEST(DQInstallControllerExecTest, anyPathReadsBackFromTheDesktopEntryAsOneArgument)
{
    const QString paths[] = {
        QStringLiteral("/home/ann/Applications/dupliqa"),
        QStringLiteral("/home/Ann Smith/My \"Apps\"/dupliqa"),
        QStringLiteral("/home/ann/$HOME `id` back\\slash/100%/dupliqa"),
        QStringLiteral("/home/ann/line\nbreak\tand tab/dupliqa"),
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // %F stands for the files to open. No files are given when the line is parsed below, so it
        // must vanish and leave the path as the one argument.
        const QString exec = DQInstallController::desktopEntryExecArgument(path) + QStringLiteral(" %F");
        // A value of a desktop entry stays on its line.
        EXPECT_FALSE(exec.contains(QLatin1Char('\n')));
        const std::optional<QStringList> command = OVAppLauncher::execArguments(exec);
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(*command, QStringList{path});
    }
}

TEST(DQInstallControllerQuestionsTest, noQuestionIsAskedWithoutARealDisplay)
{
    // The test programs run on the offscreen platform, as CI does: the offer must never wait there.
    EXPECT_FALSE(DQInstallController::canAskQuestions());
}

} // namespace
