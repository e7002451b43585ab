/*
 * Checks how a file's location is turned into a list of elements, each with a title, kind, source
 * and icon, for plain folders, photo libraries and music libraries. The plain tests make files
 * from invented paths, join them into groups and compare the lists with tables, since a list
 * starts at the folder the whole group shares. Relative URLs and names that are not UTF-8 are
 * checked by leading them back to the original path. The library tests use a temporary tree with a
 * library XML and ask repeatedly, because the metadata arrives after the first question.
 */
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQNodeType.h"
#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentKind.h"
#include "engine/DQPathComponentsBuilder.h"
#include "engine/DQiMediaManager.h"
#include "platform/DQPath.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QStringList titles(const QList<DQPathComponent> &components)
{
    QStringList texts;
    for (const DQPathComponent &component : components)
        texts.append(component.title());
    return texts;
}

// Plain ints, so the result compares directly with lists written from the enum constants.
QList<int> kinds(const QList<DQPathComponent> &components)
{
    QList<int> codes;
    for (const DQPathComponent &component : components)
        codes.append(component.kind());
    return codes;
}

// The first file creates the group and the rest are added to it, so an empty list gives a null
// pointer. The tests match children() to paths by index and so rely on the members keeping this
// order.
std::shared_ptr<DQGroup> groupOf(const QStringList &paths)
{
    std::shared_ptr<DQGroup> group;
    for (const QString &path : paths) {
        auto file = DQFile::create(path, QString(), 1);
        file->setType(DQNodeTypeDocument);
        if (!group)
            group = DQGroup::create(file);
        else
            group->addFile(file);
    }
    return group;
}

TEST(PathComponentTest, aComponentWithoutTitleShowsItsPathNameOrItsSource)
{
    const DQIconSource icon{QStringLiteral("Event"), QString()};
    // The constructor without a title derives one from the source. Only the folder kind is cut to
    // its last name; the root has none and stays "/", while "/a/b" as a track stays whole.
    EXPECT_EQ(DQPathComponent(QStringLiteral("/home/ann/Report.pdf"), DQPathComponentKindFolder, icon).title(),
              QStringLiteral("Report.pdf"));
    EXPECT_EQ(DQPathComponent(QStringLiteral("/"), DQPathComponentKindFolder, icon).title(), QStringLiteral("/"));
    EXPECT_EQ(DQPathComponent(QStringLiteral("/a/b"), DQPathComponentKindTrack, icon).title(), QStringLiteral("/a/b"));
    EXPECT_EQ(DQPathComponent(QStringLiteral("42"), DQPathComponentKindPhotoEvent, icon).title(), QStringLiteral("42"));
    // Here a title is passed, though an empty one, so the fallback to "b" must not happen.
    EXPECT_EQ(DQPathComponent(QStringLiteral("/a/b"), QString(), DQPathComponentKindFolder, icon).title(), QString())
        << "an empty title is a title";

    const DQPathComponent original = DQPathComponent::pathComponentWithSource(
        QStringLiteral("7"), QStringLiteral("Holiday"), DQPathComponentKindPhotoEvent, icon);
    DQPathComponent copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.description(), QStringLiteral("Holiday"));
    copy.setTitle(QStringLiteral("Other"));
    EXPECT_EQ(original.title(), QStringLiteral("Holiday")) << "a copy is independent";
}

TEST(PathComponentTest, eachKindNamesItsRecordKey)
{
    // Folders and tracks have no record key. isNull() is stricter than a comparison with an empty
    // string, which a null QString would also pass.
    EXPECT_TRUE(DQPathComponent::parserKeyForPathComponentKind(DQPathComponentKindFolder).isNull());
    EXPECT_EQ(DQPathComponent::parserKeyForPathComponentKind(DQPathComponentKindPhotoEvent), QStringLiteral("EventID"));
    EXPECT_EQ(DQPathComponent::parserKeyForPathComponentKind(DQPathComponentKindMusicAlbum),
              QStringLiteral("AlbumName"));
    EXPECT_EQ(DQPathComponent::parserKeyForPathComponentKind(DQPathComponentKindMusicArtist),
              QStringLiteral("ArtistName"));
    EXPECT_TRUE(DQPathComponent::parserKeyForPathComponentKind(DQPathComponentKindTrack).isNull());
}

// One group and what its members must show: lists.at(m) belongs to paths.at(m), so both need the
// same length.
struct FolderListCase
{
    QStringList paths;
    QList<QStringList> lists; // titles per member
};

TEST(PathComponentsBuilderTest, folderListsRunFromTheDeepestSharedFolderToTheFile)
{
    // The start is set by the whole group. In the third case two files share /a/b/c, but /a/d/z
    // reduces the shared folder to /a, so every list begins with "a". When only the root is
    // shared, it gets no element and the file name stands alone.
    const FolderListCase cases[] = {
        {{"/Users/me/A/x", "/Users/me/B/x"}, {{"me", "A", "x"}, {"me", "B", "x"}}},
        {{"/a/x", "/a/y"}, {{"a", "x"}, {"a", "y"}}},
        {{"/a/b/c/x", "/a/d/z", "/a/b/c/y"}, {{"a", "b", "c", "x"}, {"a", "d", "z"}, {"a", "b", "c", "y"}}},
        {{"/x", "/y"}, {{"x"}, {"y"}}},
    };
    for (const FolderListCase &c : cases) {
        SCOPED_TRACE(c.paths.join(QStringLiteral(", ")).toStdString());
        const auto group = groupOf(c.paths);
        for (qsizetype m = 0; m < c.paths.size(); ++m) {
            const std::shared_ptr<DQFile> member = group->children().at(m);
            const QList<DQPathComponent> list = member->pathComponents();
            EXPECT_EQ(titles(list), c.lists.at(m));
            EXPECT_FALSE(member->pathComponentsCorrupted());
            // Each element stands for its level of the path, the last one for the file itself.
            QString level = member->path();
            // Walks from the file upwards, cutting one name per step: /Users/me/A/x, /Users/me/A,
            // /Users/me. For "/x" the cut leaves an empty level, but the list has ended by then.
            for (qsizetype i = list.size() - 1; i >= 0; --i) {
                EXPECT_EQ(list.at(i).kind(), DQPathComponentKindFolder);
                EXPECT_EQ(list.at(i).source(), level);
                EXPECT_EQ(list.at(i).icon().path, level);
                level = level.left(level.lastIndexOf(QLatin1Char('/')));
            }
        }
    }
}

TEST(PathComponentsBuilderTest, theParentElementIsTheSecondLast)
{
    // The list of the first member is me, A, x, so its parent element is A with the full path as
    // source.
    const auto group = groupOf({QStringLiteral("/Users/me/A/x"), QStringLiteral("/Users/me/B/x")});
    const auto parent = group->children().front()->parentFolderPathComponent();
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(parent->source(), QStringLiteral("/Users/me/A"));

    // Only the root is shared, so the list holds just the file, which must not be offered as its
    // own parent.
    const auto top = groupOf({QStringLiteral("/x"), QStringLiteral("/y")});
    EXPECT_FALSE(top->children().front()->parentFolderPathComponent().has_value()) << "a one-element list";
}

TEST(PathComponentsBuilderTest, aPathTheFileManagerCannotShowFallsBackToItsComponents)
{
    const auto file = DQFile::create(QStringLiteral("relative/x"), QString(), 1);
    // Starts as false, so a true afterwards can only come from build.
    bool corrupted = false;
    const QList<DQPathComponent> list = DQPathComponentsBuilder::build(*file, &corrupted);
    EXPECT_TRUE(corrupted);
    EXPECT_FALSE(list.isEmpty());
}

TEST(PathComponentsBuilderTest, theRelativeURLResolvesAgainstTheGroupBase)
{
    // The space, percent sign and hash need escaping: a raw hash would begin a URL fragment, and a
    // raw percent sign would look like the start of an escape.
    const auto group = groupOf({QStringLiteral("/Users/me/A b/x%y #1"), QStringLiteral("/Users/me/B/x%y #1")});
    // The base lies one level above the shared folder /Users/me, so the relative part begins with
    // "me/". The final slash matters, because resolving a URL replaces everything after the last
    // slash of its base.
    ASSERT_EQ(group->basePathForFiles(), QStringLiteral("file:///Users/"));
    for (const auto &member : group->children()) {
        const QUrl relative = member->relativePathURL();
        SCOPED_TRACE(member->path().toStdString());
        EXPECT_TRUE(relative.isRelative());
        EXPECT_TRUE(relative.path().startsWith(QStringLiteral("me/")));
        EXPECT_EQ(QUrl(group->basePathForFiles()).resolved(relative), member->pathURL());
    }

    // This file belongs to no group, so its relative URL is resolved against the root of the file
    // system.
    const auto loose = DQFile::create(QStringLiteral("/srv/a:b/x"), QString(), 1);
    const QUrl relative = DQPathComponentsBuilder::relativePathURL(*loose);
    EXPECT_TRUE(relative.scheme().isEmpty()) << "a colon in a folder name is no scheme";
    EXPECT_EQ(QUrl(QStringLiteral("file:///")).resolved(relative), loose->pathURL());
}

TEST(PathComponentsBuilderTest, namesThatAreNotUtf8ShowReplacementCharactersButKeepTheirBytes)
{
    // E9 is a Latin-1 letter and 80 a lone continuation byte; neither is valid UTF-8 where it
    // stands here.
    const QString first = DQPath::fromNative(QByteArray("/data/caf\xE9/A/x\x80"));
    const QString second = DQPath::fromNative(QByteArray("/data/caf\xE9/B/y"));
    const auto group = groupOf({first, second});

    const std::shared_ptr<DQFile> member = group->children().front();
    const QList<DQPathComponent> list = member->pathComponents();
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("caf\uFFFD"), QStringLiteral("A"), QStringLiteral("x\uFFFD")}));
    // Stops the test here if the list is short, since the next lines index up to 2.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(DQPath::toNative(list.at(0).source()), QByteArray("/data/caf\xE9"));
    EXPECT_EQ(DQPath::toNative(list.at(2).source()), QByteArray("/data/caf\xE9/A/x\x80"));
    // Unlike the member's own list, this one covers the entire path, beginning with the root.
    EXPECT_EQ(DQPathComponentsBuilder::componentsToDisplayForPath(first),
              (QStringList{"/", "data", QStringLiteral("caf\uFFFD"), "A", QStringLiteral("x\uFFFD")}));

    // The folder the members share is named by its bytes, and the URLs carry them.
    EXPECT_EQ(DQPath::toNative(group->commonPath()), QByteArray("/data/caf\xE9"));
    EXPECT_EQ(group->basePathForFiles(), QStringLiteral("file:///data/"));
    // Each raw byte becomes one escape, so E9 is written %E9. Going through the letter it stands
    // for in Latin-1 would give %C3%A9, the name of another file.
    EXPECT_EQ(member->pathURL().toString(QUrl::FullyEncoded), QStringLiteral("file:///data/caf%E9/A/x%80"));
    EXPECT_EQ(DQPath::fromFileURL(QUrl(group->basePathForFiles()).resolved(member->relativePathURL())), first);
    EXPECT_EQ(DQPath::fromFileURL(member->previewItemURL()), first);
    // The group's own URL leads to its first member here, not to the shared folder.
    EXPECT_EQ(DQPath::fromFileURL(group->pathURL()), first);
}

TEST(PathComponentsBuilderTest, aPhotoIsShownInItsLibraryAndEvent)
{
    const QVariantMap record{{DQMediaInfoRecord::EventID, QStringLiteral("12")},
                             {DQMediaInfoRecord::EventName, QStringLiteral("Holiday")}};
    // The Masters folder between the library and the photo gets no element; the event takes its
    // place. That element shows the event's name but keeps its ID as source.
    const QList<DQPathComponent> list = DQPathComponentsBuilder::iPhotoPathComponents(
        QStringLiteral("/p/Photos.photolibrary"), QStringLiteral("/p/Photos.photolibrary/Masters/a.jpg"), record);
    EXPECT_EQ(titles(list), (QStringList{"Photos.photolibrary", "Holiday", "a.jpg"}));
    EXPECT_EQ(kinds(list),
              (QList<int>{DQPathComponentKindFolder, DQPathComponentKindPhotoEvent, DQPathComponentKindFolder}));
    EXPECT_EQ(list.at(0).icon().path, QStringLiteral("/p/Photos.photolibrary"));
    EXPECT_EQ(list.at(1).source(), QStringLiteral("12"));
    EXPECT_EQ(list.at(1).icon().imageName, QStringLiteral("Event"));
    EXPECT_EQ(list.at(2).icon().path, QStringLiteral("/p/Photos.photolibrary/Masters/a.jpg"));
}

// One metadata record and the list it must give; titles, images and kinds run in parallel, one
// entry per element.
struct TrackCase
{
    const char *name;
    QVariantMap record;
    QStringList titles;
    QStringList images; // per element; empty: the workspace icon
    QList<int> kinds;
};

TEST(PathComponentsBuilderTest, aTrackIsShownByItsMediaTypeOrArtistAndAlbum)
{
    const QString library = QStringLiteral("/m/iTunes");
    // The names are chosen so that the media-type folder, two levels above the file, can be told
    // from the item's own folder.
    const QString track = QStringLiteral("/m/iTunes/Media/Kind/Item/track.m4a");
    const QVariantMap music{{DQMediaInfoRecord::TrackType, 0},
                            {DQMediaInfoRecord::TrackName, QStringLiteral("Song")},
                            {DQMediaInfoRecord::ArtistName, QStringLiteral("Ann")},
                            {DQMediaInfoRecord::AlbumName, QStringLiteral("First")}};
    const auto withType = [](int type) {
        return QVariantMap{{DQMediaInfoRecord::TrackType, type}, {DQMediaInfoRecord::TrackName, QStringLiteral("T")}};
    };
    const int folder = DQPathComponentKindFolder;
    const int album = DQPathComponentKindMusicAlbum;
    const int artist = DQPathComponentKindMusicArtist;
    const int item = DQPathComponentKindTrack;
    // A missing artist drops that element instead of leaving a blank one. The same record lacks a
    // track name, so the track shows its full path. An unknown type keeps its middle element, with
    // an empty title and the general iTunes image.
    const TrackCase cases[] = {
        {"music",
         music,
         {"iTunes", "Ann", "First", "Song"},
         {"iTunes", "Artist", "Album", ""},
         {folder, artist, album, item}},
        {"music without artist",
         QVariantMap{{DQMediaInfoRecord::AlbumName, QStringLiteral("First")}},
         {"iTunes", "First", track},
         {"iTunes", "Album", ""},
         {folder, album, item}},
        {"movie", withType(1), {"iTunes", "Movies", "T"}, {"iTunes", "Movie", ""}, {folder, album, item}},
        {"book", withType(2), {"iTunes", "Books", "T"}, {"iTunes", "Book", ""}, {folder, album, item}},
        {"audiobook", withType(3), {"iTunes", "Audiobooks", "T"}, {"iTunes", "Book", ""}, {folder, album, item}},
        {"podcast", withType(4), {"iTunes", "Podcasts", "T"}, {"iTunes", "Podcast", ""}, {folder, album, item}},
        {"unknown type", withType(7), {"iTunes", "", "T"}, {"iTunes", "iTunes", ""}, {folder, album, item}},
    };
    for (const TrackCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DQPathComponent> list = DQPathComponentsBuilder::iTunesPathComponents(library, track, c.record);
        EXPECT_EQ(titles(list), c.titles);
        EXPECT_EQ(kinds(list), c.kinds);
        QStringList images;
        for (const DQPathComponent &component : list)
            images.append(component.icon().imageName);
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(list.front().source(), library);
        EXPECT_EQ(list.back().source(), track);
        EXPECT_EQ(list.back().icon().path, track);
        // A record without a type yields 0 here and counts as music, whose middle elements are not
        // folders. For the other types, dropping "track.m4a" and "Item" from the path leaves
        // /m/iTunes/Media/Kind.
        if (c.record.value(DQMediaInfoRecord::TrackType).toInt() != 0) {
            EXPECT_EQ(list.at(1).source(), QStringLiteral("/m/iTunes/Media/Kind")) << "the media-type folder";
        }
    }
}

// Fixture for files inside a library folder. The media manager is one instance shared by the
// process, so it is rescanned before and after each test; the temporary tree still exists during
// TearDown, as members are destroyed later.
class LibraryFileTest : public ::testing::Test
{
protected:
    void SetUp() override { DQiMediaManager::sharedInstance().rescan(); }
    void TearDown() override { DQiMediaManager::sharedInstance().rescan(); }

    // A music library with one song (artist and album) and one movie.
    QString writeMusicLibrary()
    {
        // Neither media file is written to disk; the XML alone names them, by encoded file URLs.
        // The movie is marked by its Movie key, while the song has an artist and an album.
        const QString song = m_tree.filePath(QStringLiteral("Lib/Music/Ann/First/song.mp3"));
        const QString movie = m_tree.filePath(QStringLiteral("Lib/Movies/Film/film.m4v"));
        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Tracks</key><dict>"
            "<key>1</key><dict><key>Name</key><string>Song</string><key>Artist</key><string>Ann</string>"
            "<key>Album</key><string>First</string><key>Location</key><string>" +
            QUrl::fromLocalFile(song).toEncoded() +
            "</string></dict>"
            "<key>2</key><dict><key>Name</key><string>Film</string><key>Movie</key><true/>"
            "<key>Location</key><string>" +
            QUrl::fromLocalFile(movie).toEncoded() + "</string></dict></dict></dict></plist>\n";
        m_tree.write(QStringLiteral("Lib/iTunes Library.xml"), xml);
        return m_tree.filePath(QStringLiteral("Lib"));
    }

    // The first call writes the XML and creates the library folder; later calls add to the same
    // one. The tests pass the relative paths that writeMusicLibrary lists, starting with "Lib/".
    std::shared_ptr<DQFile> trackInLibrary(const QString &relative)
    {
        if (!m_library) {
            m_library = DQFolder::create(writeMusicLibrary(), QString(), 0);
            m_library->setType(DQNodeTypeITunesLibrary);
        }
        const auto file = DQFile::create(m_tree.filePath(relative), QString(), 1);
        m_library->addChildFile(file);
        return file;
    }

    dqtest::TempTree m_tree;
    std::shared_ptr<DQFolder> m_library;
};

TEST_F(LibraryFileTest, aTrackListAskedBeforeTheLibraryIsReadIsBuiltAgainLater)
{
    const auto song = trackInLibrary(QStringLiteral("Lib/Music/Ann/First/song.mp3"));
    // The main thread never waits for the library, so the first list lacks the artist and album.
    EXPECT_EQ(song->pathComponents().size(), 2);
    // Each turn asks the file anew, so this succeeds only if the short first list is not kept for
    // good.
    EXPECT_TRUE(dqtest::spinUntil([&] { return song->pathComponents().size() == 4; }));
    EXPECT_EQ(titles(song->pathComponents()), (QStringList{"Lib", "Ann", "First", "Song"}));
    EXPECT_FALSE(song->pathComponentsCorrupted());
    const auto parent = song->parentFolderPathComponent();
    ASSERT_TRUE(parent.has_value());
    // The parent is the second last element, which for a song is its album rather than the folder
    // holding the file.
    EXPECT_EQ(parent->kind(), DQPathComponentKindMusicAlbum);
    EXPECT_EQ(parent->title(), QStringLiteral("First"));
}

TEST_F(LibraryFileTest, aMovieTrackSitsInTheMoviesFolder)
{
    const auto movie = trackInLibrary(QStringLiteral("Lib/Movies/Film/film.m4v"));
    EXPECT_TRUE(dqtest::spinUntil([&] { return movie->pathComponents().size() == 3; }));
    const QList<DQPathComponent> list = movie->pathComponents();
    // "Film" is the track's name from the XML, not the folder of that name.
    EXPECT_EQ(titles(list), (QStringList{"Lib", "Movies", "Film"}));
    // Two levels up from Lib/Movies/Film/film.m4v, as for every track that is not music.
    EXPECT_EQ(list.at(1).source(), m_tree.filePath(QStringLiteral("Lib/Movies")));
    const auto parent = movie->parentFolderPathComponent();
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(parent->title(), QStringLiteral("Movies"));
}

TEST_F(LibraryFileTest, aFileInAPhotoLibraryGetsThePhotoList)
{
    const auto library = DQFolder::create(m_tree.mkdir(QStringLiteral("Photos")), QString(), 0);
    library->setType(DQNodeTypeCurrentIPhotoLibrary);
    const auto photo = DQFile::create(m_tree.filePath(QStringLiteral("Photos/Masters/a.jpg")), QString(), 1);
    library->addChildFile(photo);
    // Only the kinds are compared, as this test supplies no event data; the event element must be
    // there even so.
    EXPECT_EQ(kinds(photo->pathComponents()),
              (QList<int>{DQPathComponentKindFolder, DQPathComponentKindPhotoEvent, DQPathComponentKindFolder}));
}

} // namespace
