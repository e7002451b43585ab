/*
 * Checks how the XML of an iTunes library becomes track records, how each entry is classified, and
 * how a track's location turns into a local path. A DQiTunesParser reads a fixture or a text
 * written to a temporary file, and getTracksArray then gives QVariantMaps keyed by
 * DQMediaInfoRecord in file order. kFixtureTracks is the shared answer for the fixture, both when
 * it is read whole and when it is cut short. The static pathOfLocation and the lookup in
 * DQiTunesLibrary are tested apart, without any file.
 */
#include "engine/DQiTunesParser.h"

#include "DQLibraryTestSupport.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQiTunesLibrary.h"
#include "platform/DQPath.h"

#include <gtest/gtest.h>

using namespace dqlibrarytest;

namespace {

// Put in front of the relative paths in kFixtureTracks by expectedPath, so it must end with a
// slash.
const QString kMedia = QStringLiteral("/Users/anna/Music/iTunes/iTunes Media/");

// googletest makes a new object of this class for each test, so no two tests share m_tree.
class TunesParserTest : public ::testing::Test
{
protected:
    QList<QVariantMap> parseText(const QByteArray &xml, DQiTunesParser *parser)
    {
        parser->parseXMLFile(m_tree.write(QStringLiteral("iTunes Library.xml"), xml));
        return parser->getTracksArray();
    }

    dqtest::TempTree m_tree;
};

// One expected record. An empty text means that the key must be missing from the record, not that
// it is stored with an empty value.
struct ExpectedTrack
{
    const char *name; // "" when the entry has none
    // Relative paths are meant below kMedia; one that starts with a slash is taken as it stands.
    const char *path; // "" when the record has no TrackPath
    int type;
    const char *artist; // "" when the record has no ArtistName
    // Expected NumberOfTags, which counts the keys of the entry itself, also those that do not
    // reach the record; valuesKeepTheirPropertyListTypes shows a case with six.
    qulonglong tags;
};

// The fixture's tracks in file order.
const ExpectedTrack kFixtureTracks[] = {
    {"Blue & Gold", "Music/The Harbour/Tides/01 Blue & Gold.mp3", DQMediaInfoRecord::TrackTypeMusic, "The Harbour", 18},
    // "Podcast" wins over a path under /Audiobooks/.
    {"Episode 12", "Audiobooks/Radio Talk/Episode 12.mp3", DQMediaInfoRecord::TrackTypePodcast, "", 6},
    {"Chapter 1", "Audiobooks/A. Writer/Chapter 1.m4b", DQMediaInfoRecord::TrackTypeAudiobook, "", 4},
    // A movie keeps its "Artist" out of the record.
    {"Holiday Film", "Movies/Holiday Film.m4v", DQMediaInfoRecord::TrackTypeMovie, "", 7},
    {"Manual", "Books/Manual.pdf", DQMediaInfoRecord::TrackTypeBook, "", 4},
    // "Movie" counts by its presence, even with the value false, and before /Books/.
    {"Lecture", "Books/Lecture.m4v", DQMediaInfoRecord::TrackTypeMovie, "", 4},
    // No "Name"; the "Name" inside its artwork array is not the track's.
    {"", "/Users/anna/Music/Untitled Track.m4a", DQMediaInfoRecord::TrackTypeMusic, "Unknown Artist", 5},
    // A stream has no local path.
    {"Live Stream", "", DQMediaInfoRecord::TrackTypeMusic, "Station", 4},
    {"Cloud Song", "", DQMediaInfoRecord::TrackTypePodcast, "", 3},
};

// "Books/Manual.pdf" becomes kMedia + "Books/Manual.pdf", the absolute path of the untitled track
// stays unchanged, and "" stays empty. Without the early return a stream would be expected to have
// the bare media folder as its path.
QString expectedPath(const ExpectedTrack &track)
{
    const QString path = QString::fromUtf8(track.path);
    if (path.isEmpty() || path.startsWith(u'/'))
        return path;
    return kMedia + path;
}

TEST_F(TunesParserTest, buildsOneRecordPerEntryOfTheTracksDictionary)
{
    DQiTunesParser parser;
    parser.parseXMLFile(fixture(QStringLiteral("iTunes/iTunes Library.xml")));
    EXPECT_TRUE(parser.errorString().isEmpty()) << qPrintable(parser.errorString());
    const QList<QVariantMap> tracks = parser.getTracksArray();
    // Fatal, since the loop below uses the same index for kFixtureTracks.
    ASSERT_EQ(tracks.size(), qsizetype(std::size(kFixtureTracks)));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const ExpectedTrack &expected = kFixtureTracks[i];
        const QVariantMap &track = tracks.at(i);
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(track.value(DQMediaInfoRecord::TrackType).toInt(), expected.type);
        EXPECT_EQ(track.value(DQMediaInfoRecord::NumberOfTags).toULongLong(), expected.tags);
        const QString name = QString::fromUtf8(expected.name);
        // value() gives an empty string both for a missing key and for an empty one, so contains()
        // is needed to tell them apart. The same pair of checks follows for the path and the
        // artist.
        EXPECT_EQ(track.contains(DQMediaInfoRecord::TrackName), !name.isEmpty());
        EXPECT_EQ(track.value(DQMediaInfoRecord::TrackName).toString(), name);
        EXPECT_EQ(track.contains(DQMediaInfoRecord::TrackPath), !expectedPath(expected).isEmpty());
        EXPECT_EQ(track.value(DQMediaInfoRecord::TrackPath).toString(), expectedPath(expected));
        const QString artist = QString::fromUtf8(expected.artist);
        EXPECT_EQ(track.contains(DQMediaInfoRecord::ArtistName), !artist.isEmpty());
        EXPECT_EQ(track.value(DQMediaInfoRecord::ArtistName).toString(), artist);
        // Only music may carry an album. The reverse is not demanded, as a music track can lack
        // one.
        if (expected.type != DQMediaInfoRecord::TrackTypeMusic) {
            EXPECT_FALSE(track.contains(DQMediaInfoRecord::AlbumName));
        }
    }

    // Play statistics are kept as the library stores them.
    const QVariantMap &full = tracks.at(0);
    EXPECT_EQ(full.value(DQMediaInfoRecord::AlbumName).toString(), QStringLiteral("Tides"));
    EXPECT_EQ(full.value(DQMediaInfoRecord::PlayCount), QVariant(qint64(12)));
    // 3476172134 is above 2147483647, the largest signed 32-bit number, so a parser that read play
    // dates as int would fail here.
    EXPECT_EQ(full.value(DQMediaInfoRecord::PlayDate), QVariant(qint64(3476172134)));
    EXPECT_EQ(full.value(DQMediaInfoRecord::Rating), QVariant(qint64(80)));
    // A count that the entry does not give stays out of the record instead of becoming 0.
    EXPECT_FALSE(tracks.at(1).contains(DQMediaInfoRecord::PlayCount));
    // Index 6 is the track without a name, so a missing name does not keep the other values out.
    EXPECT_EQ(tracks.at(6).value(DQMediaInfoRecord::Rating), QVariant(qint64(20)));
}

// Gives each key a value of an unusual type to show that the parser goes by the XML element and
// not by what the key normally holds.
TEST_F(TunesParserTest, valuesKeepTheirPropertyListTypes)
{
    // The integer is 2^64 - 1, the largest unsigned 64-bit value, which no signed type can hold.
    // The data text AAEC is base64 for the bytes 0, 1 and 2.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist><dict><key>Tracks</key><dict><key>1</key><dict>"
                           "<key>Name</key><integer>18446744073709551615</integer>"
                           "<key>Play Date</key><date>2014-02-25T10:02:14Z</date>"
                           "<key>Play Count</key><real>2.5</real>"
                           "<key>Rating</key><data>AAEC</data>"
                           "<key>Artist</key><true/>"
                           "<key>Album</key><dict><key>x</key><string>y</string></dict>"
                           "</dict></dict></dict></plist>";
    DQiTunesParser parser;
    const QList<QVariantMap> tracks = parseText(xml, &parser);
    ASSERT_EQ(tracks.size(), 1);
    const QVariantMap &track = tracks.at(0);
    EXPECT_EQ(track.value(DQMediaInfoRecord::TrackName), QVariant(quint64(18446744073709551615ULL)));
    // The Z in the date means UTC, so the expected time is built in UTC and the result does not
    // hang on the time zone of the machine.
    EXPECT_EQ(track.value(DQMediaInfoRecord::PlayDate).toDateTime(),
              QDateTime(QDate(2014, 2, 25), QTime(10, 2, 14), Qt::UTC));
    EXPECT_EQ(track.value(DQMediaInfoRecord::PlayCount), QVariant(2.5));
    // The length 3 is needed: the first byte is zero, and without a length QByteArray would end
    // there and be empty.
    EXPECT_EQ(track.value(DQMediaInfoRecord::Rating), QVariant(QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(track.value(DQMediaInfoRecord::ArtistName), QVariant(true));
    // A dictionary is no usable album value, so the key is left out.
    EXPECT_FALSE(track.contains(DQMediaInfoRecord::AlbumName));
    // Name, Play Date, Play Count, Rating, Artist and Album make six. Album counts although its
    // value was dropped, and the key x inside it does not.
    EXPECT_EQ(track.value(DQMediaInfoRecord::NumberOfTags).toULongLong(), 6u);
}

// The entry next to the external entity must still be read in full, so refusing the whole file
// would fail too.
TEST_F(TunesParserTest, externalEntityIsNeverFetched)
{
    DQiTunesParser parser;
    parser.parseXMLFile(fixture(QStringLiteral("external-entity-iTunes.xml")));
    const QList<QVariantMap> tracks = parser.getTracksArray();
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks.at(0).value(DQMediaInfoRecord::TrackName).toString(), QStringLiteral("Song"));
    EXPECT_EQ(tracks.at(0).value(DQMediaInfoRecord::TrackPath).toString(), QStringLiteral("/Music/Song.mp3"));
    // Looks in each value of the record for the pieces of a Unix account line such as root:x:0:0:.
    for (const QVariant &value : tracks.at(0)) {
        EXPECT_FALSE(value.toString().contains(QStringLiteral("root:"))) << qPrintable(value.toString());
        EXPECT_FALSE(value.toString().contains(QStringLiteral(":0:0:"))) << qPrintable(value.toString());
    }
}

// A track counts only once its entry is complete, so the one in which the fault lies must not
// appear even though part of it was read.
TEST_F(TunesParserTest, brokenFileKeepsTheTracksCompletedBeforeTheFault)
{
    const QByteArray whole = readFile(fixture(QStringLiteral("iTunes/iTunes Library.xml")));
    const struct
    {
        const char *name;
        QByteArray xml;
        // Tracks completed before the fault. "Holiday Film" belongs to the fourth entry of
        // kFixtureTracks, so the three before it remain.
        qsizetype tracks;
    } cases[] = {
        {"cut inside the fourth track", whole.left(whole.indexOf("Holiday Film")), 3},
        {"garbage inside the fourth track", whole.left(whole.indexOf("Holiday Film")) + "</dict>&bogus;<", 3},
        {"undeclared entity", whole.left(whole.indexOf("Holiday Film")) + "&bogus;</string>", 3},
        {"not XML", QByteArray("no property list here"), 0},
        {"binary property list", QByteArray::fromHex("62706c6973743030d10102000000fffe"), 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DQiTunesParser parser;
        const QList<QVariantMap> tracks = parseText(c.xml, &parser);
        EXPECT_EQ(tracks.size(), c.tracks);
        EXPECT_FALSE(parser.errorString().isEmpty());
        // Names are compared by position from the start, which shows that the kept tracks are the
        // first ones in file order.
        for (qsizetype i = 0; i < tracks.size(); ++i)
            EXPECT_EQ(tracks.at(i).value(DQMediaInfoRecord::TrackName).toString(),
                      QString::fromUtf8(kFixtureTracks[i].name));
    }
}

// These files are well-formed but hold no dictionary under a top-level Tracks key, and the result
// must simply be empty.
TEST_F(TunesParserTest, fileWithoutTracksGivesNoTracks)
{
    // In turn: another key only, the word Tracks as a string in an array, a Tracks key whose value
    // is an array, and a list with no content. The second and third fail a parser that looks for
    // the word alone or takes any container after it.
    const QByteArray cases[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>Playlists</key><array/></dict></plist>",
        "<?xml version=\"1.0\"?><plist><array><string>Tracks</string><dict/></array></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>Tracks</key><array><dict/></array></dict></plist>",
        "<?xml version=\"1.0\"?><plist/>",
    };
    for (const QByteArray &xml : cases) {
        SCOPED_TRACE(xml.constData());
        DQiTunesParser parser;
        EXPECT_TRUE(parseText(xml, &parser).isEmpty());
    }
    DQiTunesParser missing;
    missing.parseXMLFile(m_tree.filePath(QStringLiteral("none.xml")));
    EXPECT_TRUE(missing.getTracksArray().isEmpty());
}

// A location counts as local when its scheme is file and its host is empty or localhost in any
// letter case. Another host, another scheme or a plain path gives an empty result.
TEST(TunesParserLocationTest, onlyFileUrlsGiveALocalPath)
{
    // Escapes are decoded once: 100%25 becomes 100%. %C3%A9 gives the two bytes of a UTF-8 letter,
    // while %E9 gives a single byte that is not valid UTF-8.
    const struct
    {
        const char *location;
        const char *path;
    } cases[] = {
        {"file://localhost/Users/anna/Music/a%20b.mp3", "/Users/anna/Music/a b.mp3"},
        {"file://LOCALHOST/Music/x.mp3", "/Music/x.mp3"},
        {"file:///Music/%C3%A9t%C3%A9.m4a", "/Music/\xc3\xa9t\xc3\xa9.m4a"},
        {"file:///Music/100%25.mp3", "/Music/100%.mp3"},
        // Escapes are the name's bytes, also where they are not UTF-8, as the scan reads the name.
        {"file:///Music/caf%E9.mp3", "/Music/caf\xe9.mp3"},
        {"file://server/Music/x.mp3", ""},
        {"http://example.com/a.mp3", ""},
        {"https://localhost/a.mp3", ""},
        {"/Music/plain/path.mp3", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        // The expected path goes through DQPath::fromNative because QString::fromUtf8 would
        // replace the lone byte E9 and lose which name was meant.
        EXPECT_EQ(DQiTunesParser::pathOfLocation(QString::fromUtf8(c.location)),
                  DQPath::fromNative(QByteArray(c.path)));
    }
}

TEST(TunesLibraryTest, pathLookupAnswersTheFirstRecordWithThatPath)
{
    DQiTunesLibrary library(QStringLiteral("/Music/iTunes Library.xml"));
    // The first record has no path at all, and the other two share one and differ only in their
    // rating.
    library.setTracksArray({
        {{DQMediaInfoRecord::TrackName, QStringLiteral("no path")}},
        {{DQMediaInfoRecord::TrackPath, QStringLiteral("/Music/a.mp3")}, {DQMediaInfoRecord::Rating, 1}},
        {{DQMediaInfoRecord::TrackPath, QStringLiteral("/Music/a.mp3")}, {DQMediaInfoRecord::Rating, 2}},
    });
    EXPECT_EQ(library.trackInfoAtPath(QStringLiteral("/Music/a.mp3")).value(DQMediaInfoRecord::Rating), 1);
    // An empty path must not find the record without TrackPath, although reading that missing key
    // as text would give an empty string as well.
    EXPECT_TRUE(library.trackInfoAtPath(QString()).isEmpty());
    EXPECT_EQ(library.tracksArray().size(), 3);
}

} // namespace
