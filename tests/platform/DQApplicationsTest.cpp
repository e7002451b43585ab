/*
 * Checks how applications are looked up by identifier through desktop entry files, and how a
 * version is read from an application bundle folder. The fixture redirects the data folders
 * through environment variables before each test, so the lookups see just the entries the test
 * writes into the user or the system folder. The expected results are the paths the writers
 * return, or an empty string where an entry is hidden, of another type or missing. The version
 * tests build .app folders in the same temporary tree and need no desktop entry lookup.
 */
#include "platform/DQApplications.h"

#include "platform/DQPropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Ends in a newline, so a test can append further keys such as Hidden=true to the same group.
const QByteArray kApplicationEntry = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n";

// Desktop entries go to the private $XDG_DATA_HOME the test main sets up, and a private folder
// stands in for $XDG_DATA_DIRS; both are emptied and restored after each test.
class Applications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        // qgetenv answers an empty array for an unset variable as well as for an empty one. This
        // flag tells them apart, so that TearDown can unset the variable instead of leaving it
        // empty.
        m_hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", m_system.path().toUtf8());
        m_userApplications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(m_userApplications);
    }

    void TearDown() override
    {
        // Deletes the whole folder and not just the entries written here, so $XDG_DATA_HOME must
        // already name a private folder when SetUp reads it.
        QDir(m_userApplications).removeRecursively();
        if (m_hadDataDirs)
            qputenv("XDG_DATA_DIRS", m_savedDataDirs);
        else
            qunsetenv("XDG_DATA_DIRS");
    }

    // WriteOnly truncates, so writing a name a second time replaces the entry, which the test of
    // hidden entries relies on. The content reaches the disk when the local QFile is destroyed on
    // return, before the caller can look the entry up.
    QString writeUserEntry(const QString &name, const QByteArray &content)
    {
        const QString path = m_userApplications + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString writeSystemEntry(const QString &name, const QByteArray &content)
    {
        return m_system.write(QStringLiteral("applications/") + name, content);
    }

    dqtest::TempTree m_system;
    QString m_userApplications;
    QByteArray m_savedDataDirs;
    bool m_hadDataDirs = false;
};

TEST_F(Applications, desktopEntriesAreFoundByIdentifierInAnyCase)
{
    const QString user = writeUserEntry(QStringLiteral("org.example.Viewer.desktop"), kApplicationEntry);
    const QString system = writeSystemEntry(QStringLiteral("org.example.Editor.desktop"), kApplicationEntry);
    EXPECT_EQ(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Viewer")), user);
    // The file on disk keeps its own spelling, and the answer is that real path and not one built
    // from the identifier as it was asked for.
    EXPECT_EQ(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("ORG.EXAMPLE.viewer")), user);
    EXPECT_EQ(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Editor")), system);
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Missing")).isEmpty());
}

TEST_F(Applications, userEntriesTakePrecedenceAndHiddenOnesHideTheSystemEntry)
{
    writeSystemEntry(QStringLiteral("org.example.Viewer.desktop"), kApplicationEntry);
    const QString user = writeUserEntry(QStringLiteral("org.example.Viewer.desktop"), kApplicationEntry);
    EXPECT_EQ(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Viewer")), user);

    // Overwrites the user's entry while the system one stays in place. An empty answer therefore
    // shows that a hidden user entry ends the search instead of letting it fall through to the
    // system folder.
    writeUserEntry(QStringLiteral("org.example.Viewer.desktop"), kApplicationEntry + "Hidden=true\n");
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Viewer")).isEmpty());
}

TEST_F(Applications, entriesThatAreNoApplicationsAreNotInstalled)
{
    writeUserEntry(QStringLiteral("org.example.Link.desktop"), "[Desktop Entry]\nType=Link\nURL=https://example.org\n");
    // A "Type" key outside the main group does not count.
    writeUserEntry(QStringLiteral("org.example.Action.desktop"),
                   "[Desktop Entry]\nName=Action\n[Desktop Action new]\nType=Application\n");
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Link")).isEmpty());
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("org.example.Action")).isEmpty());
}

TEST_F(Applications, appleApplicationsAreNeverInstalled)
{
    // com.apple.iTunes appears in two spellings, so an exclusion that compared case-sensitively
    // against one of them would fail here.
    for (const char *identifier :
         {"com.apple.iPhoto", "com.apple.Photos", "com.apple.iTunes", "com.apple.itunes", "com.apple.Music"}) {
        // Even an entry carrying that name does not make the Mac application appear.
        writeUserEntry(QString::fromLatin1(identifier) + QStringLiteral(".desktop"), kApplicationEntry);
        EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QString::fromLatin1(identifier)).isEmpty())
            << identifier;
    }
}

TEST_F(Applications, identifiersNeverReachOutsideTheApplicationFolders)
{
    // Lies beside the applications folder, not in it. That is where "../org.example.Outside" leads
    // once it is joined to that folder and given the .desktop suffix.
    m_system.write(QStringLiteral("org.example.Outside.desktop"), kApplicationEntry);
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QStringLiteral("../org.example.Outside")).isEmpty());
    EXPECT_TRUE(DQApplications::pathForApplicationWithIdentifier(QString()).isEmpty());
}

TEST_F(Applications, noApplicationOpensAppleLibraries)
{
    const QString library = m_system.mkdir(QStringLiteral("Pictures/iPhoto Library.photolibrary"));
    EXPECT_TRUE(DQApplications::applicationToOpenPath(library).isEmpty());
}

TEST_F(Applications, bundleVersionsComeFromTheApplicationsInformationFile)
{
    // Holds the path of the Contents folder, while the calls below are given the .app folder that
    // encloses it.
    const QString application = m_system.mkdir(QStringLiteral("iTunes.app/Contents"));
    ASSERT_TRUE(
        DQPropertyList::writeFile(application + QStringLiteral("/Info.plist"),
                                  QVariantMap{{QStringLiteral("CFBundleVersion"), QStringLiteral("12.4.1.6")}}));
    EXPECT_EQ(DQApplications::bundleVersionOfApplication(m_system.filePath(QStringLiteral("iTunes.app"))), "12.4.1.6");

    // Not an application bundle, though it holds the same file.
    const QString other = m_system.mkdir(QStringLiteral("iTunes/Contents"));
    // The same bytes under a folder without the .app suffix, so the folder's name is the one thing
    // that can make the answer differ.
    QFile::copy(application + QStringLiteral("/Info.plist"), other + QStringLiteral("/Info.plist"));
    EXPECT_TRUE(DQApplications::bundleVersionOfApplication(m_system.filePath(QStringLiteral("iTunes"))).isEmpty());

    // The property list may hold the version as a number instead of text; the integer 42 has to
    // come back as the string "42".
    const QString numeric = m_system.mkdir(QStringLiteral("Numbered.app/Contents"));
    ASSERT_TRUE(DQPropertyList::writeFile(numeric + QStringLiteral("/Info.plist"),
                                          QVariantMap{{QStringLiteral("CFBundleVersion"), qint64(42)}}));
    EXPECT_EQ(DQApplications::bundleVersionOfApplication(m_system.filePath(QStringLiteral("Numbered.app"))), "42");
}

TEST_F(Applications, applicationsWithoutABundleVersionAnswerEmpty)
{
    const QString entry = writeUserEntry(QStringLiteral("org.example.Viewer.desktop"), kApplicationEntry);
    EXPECT_TRUE(DQApplications::bundleVersionOfApplication(entry).isEmpty());
    // The failures are taken in turn: a desktop entry file instead of a bundle, a bundle without
    // an information file, one whose file cannot be parsed, and a path that does not exist. Each
    // has to answer an empty version.
    EXPECT_TRUE(DQApplications::bundleVersionOfApplication(m_system.mkdir(QStringLiteral("Bare.app"))).isEmpty());
    m_system.write(QStringLiteral("Broken.app/Contents/Info.plist"), "not a property list");
    EXPECT_TRUE(DQApplications::bundleVersionOfApplication(m_system.filePath(QStringLiteral("Broken.app"))).isEmpty());
    EXPECT_TRUE(DQApplications::bundleVersionOfApplication(m_system.filePath(QStringLiteral("Missing.app"))).isEmpty());
}

} // namespace
