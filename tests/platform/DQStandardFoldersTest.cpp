/*
 * Checks the paths DQStandardFolders gives for user folders, XDG base directories and trash
 * folders. The fixture makes $HOME and the account's real home differ, so a path wrongly built
 * from $HOME shows up as a mismatch. Tests that alter the environment or add a user-dirs.dirs file
 * undo it through scope guards, because later tests in the process read the same places.
 */
#include "platform/DQStandardFolders.h"

#include "platform/DQUserAccount.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStorageInfo>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The process runs with a $HOME that is not the real home, the way a confined process does.
class StandardFolders : public ::testing::Test
{
protected:
    // Saves $HOME before replacing it, for TearDown() to put back. Only path strings are compared
    // below the made-up home, so it need not exist.
    void SetUp() override
    {
        m_processHome = qgetenv("HOME");
        qputenv("HOME", "/tmp/dupliqa-sandbox-home");
        DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/tester"));
    }
    void TearDown() override
    {
        DQUserAccount::setRealHomeDirectoryForTesting(QString());
        qputenv("HOME", m_processHome);
    }

private:
    QByteArray m_processHome;
};

TEST_F(StandardFolders, userFoldersLieBelowTheRealHome)
{
    EXPECT_EQ(DQStandardFolders::home(), QStringLiteral("/home/tester"));
    EXPECT_EQ(DQStandardFolders::desktop(), QStringLiteral("/home/tester/Desktop"));
    EXPECT_EQ(DQStandardFolders::documents(), QStringLiteral("/home/tester/Documents"));
    EXPECT_EQ(DQStandardFolders::music(), QStringLiteral("/home/tester/Music"));
    EXPECT_EQ(DQStandardFolders::movies(), QStringLiteral("/home/tester/Videos"));
    EXPECT_EQ(DQStandardFolders::pictures(), QStringLiteral("/home/tester/Pictures"));
    EXPECT_EQ(DQStandardFolders::downloads(), QStringLiteral("/home/tester/Downloads"));
    EXPECT_EQ(DQStandardFolders::applications(), QStringLiteral("/home/tester/Applications"));
}

TEST_F(StandardFolders, userDirsFileRenamesFoldersBelowTheRealHome)
{
    const QString file = DQStandardFolders::configHome() + QStringLiteral("/user-dirs.dirs");
    // Stops before the guard below is set up, so a user-dirs.dirs that was already there is
    // neither overwritten nor deleted.
    ASSERT_FALSE(QFile::exists(file));
    // Runs on a failed ASSERT as well; a file left behind would rename the folders other tests
    // expect.
    const auto removeFile = qScopeGuard([&file] { QFile::remove(file); });
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // $HOME inside this file stands for the real home, although the process has another value in
    // its environment. An absolute path is taken as it is, and a folder not listed, such as music,
    // keeps its default.
    out.write("# written by xdg-user-dirs-update\n"
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
              "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n");
    // Flushes the text to disk, where the lookups below read it.
    out.close();

    EXPECT_EQ(DQStandardFolders::desktop(), QStringLiteral("/home/tester/Schreibtisch"));
    EXPECT_EQ(DQStandardFolders::movies(), QStringLiteral("/home/tester/Filme"));
    EXPECT_EQ(DQStandardFolders::downloads(), QStringLiteral("/srv/downloads"));
    EXPECT_EQ(DQStandardFolders::music(), QStringLiteral("/home/tester/Music"));
}

TEST_F(StandardFolders, baseDirectoriesFollowXdgVariablesElseTheRealHome)
{
    // The test main points the XDG variables at a private folder.
    EXPECT_EQ(DQStandardFolders::configHome(), QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(DQStandardFolders::dataHome(), QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(DQStandardFolders::cacheHome(), QDir::cleanPath(qEnvironmentVariable("XDG_CACHE_HOME")));
    EXPECT_EQ(DQStandardFolders::applicationSupport(), DQStandardFolders::dataHome() + QStringLiteral("/Dupliqa"));

    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    // Set up before the first change, so both variables return to the private folder even if a
    // check fails.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_CACHE_HOME", cacheHome);
    });
    qunsetenv("XDG_DATA_HOME");
    // The XDG rules demand absolute paths; a relative value is treated as if the variable were not
    // set, giving .cache below the real home.
    qputenv("XDG_CACHE_HOME", "relative/paths/are/ignored");
    EXPECT_EQ(DQStandardFolders::dataHome(), QStringLiteral("/home/tester/.local/share"));
    EXPECT_EQ(DQStandardFolders::applicationSupport(), QStringLiteral("/home/tester/.local/share/Dupliqa"));
    EXPECT_EQ(DQStandardFolders::cacheHome(), QStringLiteral("/home/tester/.cache"));
}

TEST_F(StandardFolders, trashFoldersStartWithTheHomeTrashAndCoverEveryVolume)
{
    const QStringList trashes = DQStandardFolders::trashFolders();
    ASSERT_FALSE(trashes.isEmpty());
    EXPECT_EQ(trashes.first(), DQStandardFolders::dataHome() + QStringLiteral("/Trash"));
    QStringList unique = trashes;
    // removeDuplicates() returns how many entries it dropped, so zero means that no folder was
    // listed twice.
    EXPECT_EQ(unique.removeDuplicates(), 0);

    const QStorageInfo volume(QDir::tempPath());
    ASSERT_TRUE(volume.isValid());
    QString root = volume.rootPath();
    // A root of "/" already ends in a slash while a mount point such as "/mnt" does not; both must
    // give one slash before the folder name.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString uid = QString::number(getuid());
    // A volume can hold a user's trash in two forms, .Trash-1000 or .Trash/1000 for user 1000, and
    // both must be listed. Only the volume of the temporary folder is looked at here.
    EXPECT_TRUE(trashes.contains(root + QStringLiteral(".Trash-") + uid))
        << trashes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(trashes.contains(root + QStringLiteral(".Trash/") + uid));
}

} // namespace
