/*
 * Checks how files and folders are given a node type, and how the current photo and music
 * libraries are found. File cases are pure name lookups, while folder cases build real folders in
 * a temporary tree and ask about those. The fixture redirects both homes into that tree, and tests
 * plant an iApps list there whose recent database URLs decide which library folder counts as
 * current. The generator is one shared object that remembers the libraries it has read, so a test
 * that changes a list must call prepareGenerator, or getCurrentLibsFromPrefs, before the change
 * shows. Two tests also put it under several threads at once.
 */
#include "engine/DQNodeTypeGenerator.h"

#include "engine/DQHomePaths.h"
#include "platform/DQPath.h"
#include "platform/DQPropertyList.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Has no leading slash because it is joined with a '/' to whichever home a test picks: the process
// home, the real home or the container's data folder.
const QString kPrefsRelative = QStringLiteral("Library/Preferences/com.apple.iApps.plist");

// Points both the process home ($HOME) and the real home into a private folder, so the iApps
// list of the person running the tests is never read, and starts every test with the current
// libraries forgotten.
class NodeTypeGeneratorTest : public ::testing::Test
{
protected:
    // Both homes have to be moved before the generator is reset. From then on the first question
    // about a library reads a list from inside the private tree.
    void SetUp() override
    {
        // Pin the sandbox flag to the true environment before $HOME is moved.
        (void)DQHomePaths::isRunningSandboxed();
        m_savedHome = qgetenv("HOME");
        // The two homes are separate folders, so that a test can tell from the answer which home's
        // list was read.
        m_processHome = m_tree.mkdir(QStringLiteral("process-home"));
        m_realHome = m_tree.mkdir(QStringLiteral("real-home"));
        qputenv("HOME", m_processHome.toUtf8());
        DQUserAccount::setRealHomeDirectoryForTesting(m_realHome);
        // The generator outlives a single test, so libraries remembered by an earlier one would
        // otherwise still be answered here.
        generator().prepareGenerator();
    }

    void TearDown() override
    {
        // Forgets the libraries this test's lists named, since their paths lead into its temporary
        // tree and mean nothing to whoever uses the shared generator next.
        generator().prepareGenerator();
        DQUserAccount::setRealHomeDirectoryForTesting(QString());
        qputenv("HOME", m_savedHome);
    }

    static DQNodeTypeGenerator &generator() { return DQNodeTypeGenerator::sharedGenerator(); }

    // Writes an iApps list below the given home. The ASSERT_TRUE needs a function returning void,
    // and when it fails it leaves this helper alone: the calling test carries on with the failure
    // recorded.
    static void writePrefs(const QString &home, const QVariantMap &prefs)
    {
        const QString path = home + QLatin1Char('/') + kPrefsRelative;
        // Creates Library/Preferences below the home, since the homes start out as empty folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(DQPropertyList::writeFile(path, prefs));
    }

    // An iApps list naming the given library folders, as iPhoto and iTunes record them.
    static QVariantMap prefsNaming(const QString &photoLibrary, const QString &musicLibrary)
    {
        QVariantMap prefs;
        // An empty argument leaves the key out altogether, which is how the tests write a list
        // that names one kind of library and not the other.
        if (!photoLibrary.isEmpty())
            prefs.insert(QStringLiteral("iPhotoRecentDatabases"),
                         QVariantList{QUrl::fromLocalFile(photoLibrary + QStringLiteral("/AlbumData.xml")).toString()});
        if (!musicLibrary.isEmpty())
            prefs.insert(
                QStringLiteral("iTunesRecentDatabases"),
                QVariantList{QUrl::fromLocalFile(musicLibrary + QStringLiteral("/iTunes Library.xml")).toString()});
        return prefs;
    }

    dqtest::TempTree m_tree;
    // Kept as raw bytes, so that $HOME is put back without passing through a text conversion.
    QByteArray m_savedHome;
    QString m_processHome;
    QString m_realHome;
};

// --- files -------------------------------------------------------------------------------

struct FileCase
{
    // UTF-8 text used as the last component of the path; it may hold any character a file name
    // can, such as the line break in "image.ccd\n".
    const char *name;
    int expected;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FileCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << '"' << c.name << "\" -> " << c.expected;
}

// Does without the home-moving fixture, because the type of a file depends on its name and not on
// any library list.
class NodeTypeOfFileTest : public ::testing::TestWithParam<FileCase>
{
};

// The parent folder has a dot in its own name on purpose. For "Makefile" the text after the last
// dot of the whole path would be "d/Makefile", so the extension has to come from the last
// component for the answer to be unknown.
TEST_P(NodeTypeOfFileTest, filesAreTypedByTheirExtension)
{
    const FileCase &c = GetParam();
    // Typing a file reads only its name: the file need not exist.
    const QString path = QStringLiteral("/nowhere/folder.d/") + QString::fromUtf8(c.name);
    EXPECT_EQ(DQNodeTypeGenerator::sharedGenerator().nodeTypeOfFile(path), c.expected);
}

// Each thread remembers its last few answers: asked in turn for more extensions than it keeps,
// from several threads at once, every answer is still that of the extension asked for.
TEST(NodeTypeOfFileMemoTest, eachAnswerIsThatOfTheExtensionAsked)
{
    // The null string stands for a name without an extension, and "JPG" beside "jpg" checks that a
    // remembered answer holds up when the same extension comes in another case.
    const QString extensions[] = {QStringLiteral("jpg"),
                                  QStringLiteral("pdf"),
                                  QStringLiteral("mp3"),
                                  QStringLiteral("zzqqx"),
                                  QStringLiteral("mkv"),
                                  QStringLiteral("zip"),
                                  QString(),
                                  QStringLiteral("JPG")};
    // Filled before the threads start and only read afterwards, so the threads can share it
    // without a lock.
    std::vector<DQNodeType> expected;
    for (const QString &extension : extensions)
        expected.push_back(DQNodeTypeGenerator::nodeTypeOfExtension(extension));
    // The threads count mismatches here instead of reporting them one by one, and the total is
    // checked once after they have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Forwards, then the same extension twice running, then backwards.
                const size_t count = std::size(extensions);
                // Every third round walks backwards, the others forwards with an offset per
                // thread. With 8 extensions, round 0 of thread 1 picks index 1 and round 9 of
                // thread 3 picks 12 % 8 = 4, while rounds 2 and 5 pick 7 and 6 in every thread.
                // The modulo on round / 3 keeps the subtraction from going below zero: round 26
                // gives 8 % 8 = 0 and so index 7 again.
                const size_t i = (round % 3 == 2) ? count - 1 - size_t(round / 3) % count : size_t(round + t) % count;
                const QString name =
                    extensions[i].isNull() ? QStringLiteral("noextension") : QStringLiteral("file.") + extensions[i];
                const QString path = QStringLiteral("/nowhere/") + name;
                // The second pass asks for the extension answered just before, the case a
                // remembered answer serves, whereas a new round moves on to another extension.
                for (int repeat = 0; repeat < 2; ++repeat) {
                    if (DQNodeTypeGenerator::sharedGenerator().nodeTypeOfFile(path) != expected[i])
                        ++wrong;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // If these two types were equal, an answer mixed up between them would go uncounted above.
    EXPECT_NE(expected[0], expected[1]) << "the extensions must tell answers apart";
}

// "FLAC" in capitals: the identifier table matches extensions without regard to case, as the
// desktop does, so the identifier rule already makes it audio. The expressions themselves are
// case-sensitive, which the "ccd" cases show: neither the table nor the MIME database knows that
// extension, so only the expression can type it, and only in lower case.
INSTANTIATE_TEST_SUITE_P(
    Extensions, NodeTypeOfFileTest,
    ::testing::Values(FileCase{"photo.jpg", DQNodeTypePicture}, FileCase{"PHOTO.JPG", DQNodeTypePicture},
                      FileCase{"shot.png", DQNodeTypePicture}, FileCase{"paper.pdf", DQNodeTypeDocument},
                      FileCase{"notes.txt", DQNodeTypeDocument}, FileCase{"letter.docx", DQNodeTypeDocument},
                      FileCase{"letter.doc", DQNodeTypeDocument}, FileCase{"letter.pages", DQNodeTypeDocument},
                      FileCase{"letter.odt", DQNodeTypeDocument}, FileCase{"message.eml", DQNodeTypeDocument},
                      FileCase{"scan.djvu", DQNodeTypeDocument}, FileCase{"song.mp3", DQNodeTypeMusic},
                      FileCase{"song.flac", DQNodeTypeMusic}, FileCase{"SONG.FLAC", DQNodeTypeMusic},
                      FileCase{"song.ogg", DQNodeTypeMusic}, FileCase{"clip.mp4", DQNodeTypeMovie},
                      FileCase{"clip.mkv", DQNodeTypeMovie}, FileCase{"clip.vob", DQNodeTypeMovie},
                      FileCase{"files.zip", DQNodeTypeArchive}, FileCase{"disk.dmg", DQNodeTypeArchive},
                      FileCase{"disk.iso", DQNodeTypeArchive}, FileCase{"files.7z", DQNodeTypeArchive},
                      FileCase{"files.rar", DQNodeTypeArchive}, FileCase{"files.tar", DQNodeTypeArchive},
                      FileCase{"files.tar.gz", DQNodeTypeArchive}, FileCase{"image.ccd", DQNodeTypeArchive},
                      FileCase{"IMAGE.CCD", DQNodeTypeUnknown}, FileCase{"image.ccd\n", DQNodeTypeUnknown},
                      FileCase{"Info.plist", DQNodeTypeOtherData}, FileCase{"thing.qqxyzzy", DQNodeTypeUnknown},
                      FileCase{"Makefile", DQNodeTypeUnknown}, FileCase{".bashrc", DQNodeTypeUnknown}));

// --- folders -----------------------------------------------------------------------------

struct FolderCase
{
    // Becomes the name of a real folder under "scan", so its extension, if it has one, takes part
    // in the typing.
    const char *name;
    // Paths relative to the folder, which may lead through subfolders, as "Contents/Info.plist"
    // does. An empty list leaves the folder empty.
    std::vector<const char *> files; // written inside the folder
    int expected;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << '"' << c.name << "\" -> " << c.expected;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base. The fixture is needed because
// typing a library folder compares it with the current libraries, which are read from the homes.
class NodeTypeOfFolderTest : public NodeTypeGeneratorTest, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(NodeTypeOfFolderTest, foldersAreTypedByWhatTheyHold)
{
    const FolderCase &c = GetParam();
    // The folder is made before its files so that it also exists for the cases that hold none.
    const QString folder = m_tree.mkdir(QStringLiteral("scan/") + QString::fromUtf8(c.name));
    for (const char *file : c.files)
        m_tree.write(QStringLiteral("scan/") + QString::fromUtf8(c.name) + QLatin1Char('/') + QString::fromUtf8(file),
                     "x");
    // No iApps list has been written at this point, so a library folder is expected to get its
    // ordinary type and not the current one.
    EXPECT_EQ(generator().nodeTypeOfFolder(folder), c.expected);
}

// Cases with an empty file list, such as "Form.lpdf" or "Photos.photolibrary", show that the name
// alone is enough. "iTunes" and "iTunes 10" cover the two file names of the music database.
// "Unpacked.zip" and "Letter.odt" get the type a file of that extension has, while "Essay.rtfd"
// counts as a document package.
INSTANTIATE_TEST_SUITE_P(Kinds, NodeTypeOfFolderTest,
                         ::testing::Values(FolderCase{"Plain", {"a.txt"}, DQNodeTypePlainFolder},
                                           FolderCase{"Essay.rtfd", {"TXT.rtf"}, DQNodeTypeDocumentPackage},
                                           FolderCase{"Form.lpdf", {}, DQNodeTypeDocumentPackage},
                                           FolderCase{"Unpacked.zip", {"a.txt"}, DQNodeTypeArchive},
                                           FolderCase{"Letter.odt", {"content.xml"}, DQNodeTypeDocument},
                                           FolderCase{"Talk.screenflow", {}, DQNodeTypeMoviePackage},
                                           FolderCase{"Tool.app", {"Contents/Info.plist"}, DQNodeTypeApplication},
                                           FolderCase{"Plugin.bundle", {"Contents/Info.plist"}, DQNodeTypePackage},
                                           FolderCase{"Photos.aplibrary", {}, DQNodeTypeApertureLibrary},
                                           FolderCase{"Photos.photolibrary", {}, DQNodeTypeIPhotoLibrary},
                                           FolderCase{"iPhoto Library", {"AlbumData.xml"}, DQNodeTypeIPhotoLibrary},
                                           FolderCase{
                                               "Photo Booth Library", {"Recents.plist"}, DQNodeTypePhotoBoothLibrary},
                                           FolderCase{"iTunes", {"iTunes Music Library.xml"}, DQNodeTypeITunesLibrary},
                                           FolderCase{"iTunes 10", {"iTunes Library.xml"}, DQNodeTypeITunesLibrary},
                                           // Only a file directly inside counts.
                                           FolderCase{"Backup", {"old/iTunes Library.xml"}, DQNodeTypePlainFolder}));

TEST_F(NodeTypeGeneratorTest, aMissingFolderIsAPlainFolder)
{
    // The path is never created. A folder that cannot be looked into is answered as plain, not as
    // unknown, which is the answer for a file with no known extension.
    EXPECT_EQ(generator().nodeTypeOfFolder(m_tree.filePath(QStringLiteral("gone"))), DQNodeTypePlainFolder);
}

TEST_F(NodeTypeGeneratorTest, aLinkOrFolderNamedLikeTheMusicDatabaseDoesNotMakeALibrary)
{
    // The link's target is a regular file with the right name, so a check that followed links
    // would wrongly find a database in "Linked".
    const QString outside = m_tree.write(QStringLiteral("elsewhere/iTunes Library.xml"), "x");
    const QString linked = m_tree.mkdir(QStringLiteral("Linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(linked + QStringLiteral("/iTunes Library.xml")).constData()),
              0);
    // Creates a folder bearing the database's name. The folder being typed is its parent,
    // "Nested", which is why the parent path is taken below.
    const QString nested = m_tree.mkdir(QStringLiteral("Nested/iTunes Music Library.xml"));

    EXPECT_EQ(generator().nodeTypeOfFolder(linked), DQNodeTypePlainFolder);
    EXPECT_EQ(generator().nodeTypeOfFolder(QFileInfo(nested).path()), DQNodeTypePlainFolder);
}

TEST_F(NodeTypeGeneratorTest, theCurrentLibrariesAreTypedAsCurrent)
{
    // Both photo folders are empty and share an extension, so nothing but their paths can set the
    // current one apart from the other.
    const QString photos = m_tree.mkdir(QStringLiteral("Pictures/Photos.photolibrary"));
    const QString otherPhotos = m_tree.mkdir(QStringLiteral("Pictures/Other.photolibrary"));
    const QString music = m_tree.mkdir(QStringLiteral("Music/iTunes"));
    m_tree.write(QStringLiteral("Music/iTunes/iTunes Library.xml"), "x");
    // Uses the other database file name, so the ordinary music library is recognised by a
    // different file than the current one.
    const QString otherMusic = m_tree.mkdir(QStringLiteral("Music/Old iTunes"));
    m_tree.write(QStringLiteral("Music/Old iTunes/iTunes Music Library.xml"), "x");
    writePrefs(m_realHome, prefsNaming(photos, music));

    // No photo or music application is installed here, so nothing is typed as newer than tested.
    EXPECT_EQ(generator().nodeTypeOfFolder(photos), DQNodeTypeCurrentIPhotoLibrary);
    // Being a photo library is not enough to be current: the path has to match the folder named in
    // the list.
    EXPECT_EQ(generator().nodeTypeOfFolder(otherPhotos), DQNodeTypeIPhotoLibrary);
    EXPECT_EQ(generator().nodeTypeOfFolder(music), DQNodeTypeCurrentITunesLibrary);
    EXPECT_EQ(generator().nodeTypeOfFolder(otherMusic), DQNodeTypeITunesLibrary);
}

TEST_F(NodeTypeGeneratorTest, librariesWhoseNamesAreNotUtf8AreFoundAndKnownAsCurrent)
{
    // Beside each, the name a U+FFFD round trip makes of it, holding nothing.
    m_tree.mkdir(QStringLiteral("Musik \uFFFD"));
    m_tree.mkdir(QStringLiteral("Fotos \uFFFD.photolibrary"));
    // The byte 0xE9 followed by '/' or by the end of the name is not valid UTF-8. In the literals
    // the hex escape ends at the first character that is not a hex digit, here '/' or '.'; a
    // letter from a to f right after it would be swallowed into the escape.
    const QString music = dqtest::mkdirNative(m_tree, "Musik \xE9");
    dqtest::writeNative(m_tree, "Musik \xE9/iTunes Library.xml", "x");
    const QString photos = dqtest::mkdirNative(m_tree, "Fotos \xE9.photolibrary");
    // The applications record their databases as file URLs whose escapes are the name's bytes.
    writePrefs(
        m_realHome,
        {{QStringLiteral("iPhotoRecentDatabases"),
          QVariantList{DQPath::fileURL(photos + QStringLiteral("/AlbumData.xml")).toString(QUrl::FullyEncoded)}},
         {QStringLiteral("iTunesRecentDatabases"),
          QVariantList{DQPath::fileURL(music + QStringLiteral("/iTunes Library.xml")).toString(QUrl::FullyEncoded)}}});

    // Had the byte been turned into U+FFFD on the way, the lookup would land in the empty folder
    // made above, which has no database and would be typed as plain.
    EXPECT_EQ(generator().nodeTypeOfFolder(music), DQNodeTypeCurrentITunesLibrary);
    EXPECT_EQ(generator().nodeTypeOfFolder(photos), DQNodeTypeCurrentIPhotoLibrary);
}

// --- current libraries -------------------------------------------------------------------

TEST_F(NodeTypeGeneratorTest, aListCopiedFromAMacNamesTheLibraryFolders)
{
    const QString target = m_realHome + QLatin1Char('/') + kPrefsRelative;
    // QFile::copy does not create missing folders, so the target's folder has to exist first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(
        QFile::copy(dqtest::fixturePath(QStringLiteral("engine/fixtures/nodetype/com.apple.iApps.plist")), target));

    // These folders come straight from the copied list and need not exist on the machine running
    // the test.
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/Users/x/Pictures/iPhoto Library"));
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("/Users/x/Music/iTunes"));
}

TEST_F(NodeTypeGeneratorTest, withoutAnyListBothLibrariesAreNone)
{
    // A missing library is the literal text "none", not an empty string, so callers have to
    // compare with that word.
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("none"));
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("none"));
}

TEST_F(NodeTypeGeneratorTest, theListsAreTriedProcessHomeFirstThenRealHomeThenContainer)
{
    // The lists are written from the lowest priority to the highest. Each new one must win over
    // those already there, which would prove nothing if the first to be written were also the
    // first to be tried.
    const QString container = DQHomePaths::containerDataPathForBundleIdentifier(QStringLiteral("com.apple.iApps"));
    writePrefs(container, prefsNaming(QStringLiteral("/container/Photos"), QString()));
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/container/Photos"));

    writePrefs(m_realHome, prefsNaming(QStringLiteral("/real/Photos"), QString()));
    // Without the reset the answer remembered from the container's list would come back, and the
    // new list would not be read.
    generator().prepareGenerator();
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/real/Photos"));

    writePrefs(m_processHome, prefsNaming(QStringLiteral("/process/Photos"), QString()));
    generator().prepareGenerator();
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/process/Photos"));
    // The first readable list is the only one read: it names no music library.
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("none"));
}

TEST_F(NodeTypeGeneratorTest, aListThatIsNotADictionaryIsSkipped)
{
    // Written by hand because writePrefs takes a map, and this list must have an array at its
    // root. It sits in the process home, the first place tried, so reaching "/real/Photos" shows
    // that the search went on past it.
    QDir().mkpath(m_processHome + QStringLiteral("/Library/Preferences"));
    ASSERT_TRUE(DQPropertyList::writeFile(m_processHome + QLatin1Char('/') + kPrefsRelative,
                                          QVariantList{QStringLiteral("file:///a/AlbumData.xml")}));
    writePrefs(m_realHome, prefsNaming(QStringLiteral("/real/Photos"), QString()));
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/real/Photos"));
}

struct RecentCase
{
    // Names the case in the failure output, since the cases run in one loop within a single test.
    const char *what;
    QVariant recentDatabases; // invalid: key absent
    QString expected;
};

TEST_F(NodeTypeGeneratorTest, onlyALocalAbsoluteDatabaseNamesALibrary)
{
    const QString none = QStringLiteral("none");
    const RecentCase cases[] = {
        {"file URL", QVariantList{QStringLiteral("file:///Users/x/Pictures/My%20Photos/AlbumData.xml")},
         QStringLiteral("/Users/x/Pictures/My Photos")},
        {"localhost URL", QVariantList{QStringLiteral("file://localhost/Volumes/Media/Lib/AlbumData.xml")},
         QStringLiteral("/Volumes/Media/Lib")},
        {"bare absolute path", QVariantList{QStringLiteral("/srv/Lib/AlbumData.xml")}, QStringLiteral("/srv/Lib")},
        {"escaped byte that is not UTF-8",
         QVariantList{QStringLiteral("file:///Users/x/Fotos%20%E9t%E9/AlbumData.xml")},
         DQPath::fromNative(QByteArray("/Users/x/Fotos \xE9t\xE9"))},
        {"web URL", QVariantList{QStringLiteral("https://example.com/Lib/AlbumData.xml")}, none},
        {"other host", QVariantList{QStringLiteral("file://server/share/Lib/AlbumData.xml")}, none},
        {"relative path", QVariantList{QStringLiteral("Pictures/Lib/AlbumData.xml")}, none},
        {"empty text", QVariantList{QString()}, none},
        {"not a text", QVariantList{42}, none},
        {"empty list", QVariantList{}, none},
        {"not a list", QStringLiteral("file:///Users/x/Lib/AlbumData.xml"), none},
        {"absent", QVariant(), none},
    };
    for (const RecentCase &c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap prefs;
        // An invalid variant leaves the key out, but the list itself is still written: the
        // "absent" case is a readable list without the key, not a missing file.
        if (c.recentDatabases.isValid())
            prefs.insert(QStringLiteral("iPhotoRecentDatabases"), c.recentDatabases);
        writePrefs(m_realHome, prefs);
        // Each case overwrites the same file, so without this the answer to the first case would
        // be returned for all of them.
        generator().prepareGenerator();
        EXPECT_EQ(generator().currentIPhotoLibPath(), c.expected);
    }
}

TEST_F(NodeTypeGeneratorTest, librariesAreRememberedUntilPrepareGenerator)
{
    // "none" is remembered like a path.
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("none"));
    writePrefs(m_realHome, prefsNaming(QStringLiteral("/a/Photos"), QStringLiteral("/a/Music")));
    // The list now names a library, but the earlier "none" still stands because nothing has asked
    // for a new read.
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("none"));

    generator().prepareGenerator();
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/a/Photos"));
    writePrefs(m_realHome, prefsNaming(QStringLiteral("/b/Photos"), QStringLiteral("/b/Music")));
    // Only the photo library was asked for before the list changed, yet the music library is the
    // old one too: one read fills in both.
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("/a/Music"));

    generator().prepareGenerator();
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("/b/Music"));

    // An explicit read picks up a change at once.
    writePrefs(m_realHome, prefsNaming(QStringLiteral("/c/Photos"), QString()));
    generator().getCurrentLibsFromPrefs();
    // No reset comes before this, so the explicit read replaces what was remembered by itself.
    EXPECT_EQ(generator().currentIPhotoLibPath(), QStringLiteral("/c/Photos"));
    // The new list has no music entry, and the remembered "/b/Music" gives way to "none" instead
    // of surviving the read.
    EXPECT_EQ(generator().currentITunesLibPath(), QStringLiteral("none"));
}

TEST_F(NodeTypeGeneratorTest, typingFoldersWhileOtherThreadsPrepareAlwaysSeesWholeAnswers)
{
    const QString photos = m_tree.mkdir(QStringLiteral("Photos.photolibrary"));
    const QString music = m_tree.mkdir(QStringLiteral("iTunes"));
    m_tree.write(QStringLiteral("iTunes/iTunes Library.xml"), "x");
    writePrefs(m_realHome, prefsNaming(photos, music));

    // Each typing must see a whole answer, read before or after a reset, never a half-reset one.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Thread 0 resets on every third pass, 50 times in 150, while all four threads keep typing two
    // folders per pass.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                if (t == 0 && i % 3 == 0)
                    generator().prepareGenerator();
                // The list on disk does not change during the test, so a read before or after a
                // reset gives the same library. A thread that saw the remembered path missing
                // would get the ordinary library type and be counted.
                if (generator().nodeTypeOfFolder(photos) != DQNodeTypeCurrentIPhotoLibrary)
                    ++wrong;
                if (generator().nodeTypeOfFolder(music) != DQNodeTypeCurrentITunesLibrary)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// --- tested versions ---------------------------------------------------------------------

TEST_F(NodeTypeGeneratorTest, testedVersionsComeFromTheDefaultsWithBuiltInFallbacks)
{
    // The defaults are shared by the whole process, so values left there are removed first;
    // otherwise they would hide the built-in fallbacks.
    DQUserDefaults &defaults = DQUserDefaults::standard();
    defaults.removeObject(QStringLiteral("iPhotoCompatibleVersion"));
    defaults.removeObject(QStringLiteral("iTunesCompatibleVersion"));
    EXPECT_EQ(generator().maxiPhotoTested(), QStringLiteral("910.42"));
    EXPECT_EQ(generator().maxiTunesTested(), QStringLiteral("12.4.1.6"));

    defaults.setString(QStringLiteral("iPhotoCompatibleVersion"), QStringLiteral("911.0"));
    defaults.setString(QStringLiteral("iTunesCompatibleVersion"), QStringLiteral("12.9"));
    // No prepareGenerator is called in between: unlike the library paths, the tested versions
    // follow a change in the defaults at once.
    EXPECT_EQ(generator().maxiPhotoTested(), QStringLiteral("911.0"));
    EXPECT_EQ(generator().maxiTunesTested(), QStringLiteral("12.9"));

    // Takes the overrides out again for later tests. The checks above are EXPECTs, which do not
    // end the test, so this is reached even after one of them fails.
    defaults.removeObject(QStringLiteral("iPhotoCompatibleVersion"));
    defaults.removeObject(QStringLiteral("iTunesCompatibleVersion"));
}

} // namespace
