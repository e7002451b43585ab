/*
 * Checks how the XML of an iPhoto library becomes photo and event records, what survives damaged
 * input, and how the stored list of removed photos filters the result. The usual path is one new
 * DQiPhotoParser per input, a call to parseXMLFile, then a look at getPhotosArray, eventsArray and
 * errorString. Records are QVariantMaps keyed by DQMediaInfoRecord, and kFixturePhotos is the
 * shared answer that several tests compare with, by position. The removed list sits in the
 * process-wide DQUserDefaults, so a test fills it before the parse that has to honour it. A last
 * test covers path lookup in DQiPhotoLibrary without any parsing.
 */
#include "engine/DQiPhotoParser.h"

#include "DQLibraryTestSupport.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQiPhotoLibrary.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace dqlibrarytest;

namespace {

// State is reset on both sides of a test because the removed list is reached through the shared
// DQUserDefaults::standard(). An entry left behind by one test could make a later one count too
// few photos.
class PhotoParserTest : public ::testing::Test
{
protected:
    void SetUp() override { resetLibraryState(); }
    void TearDown() override { resetLibraryState(); }

    // Reads XML written into a private file, leaving no photo out.
    QList<QVariantMap> parseText(const QByteArray &xml, DQiPhotoParser *parser)
    {
        // True switches on the check against the removed list. None of the callers puts anything
        // on that list, so each completed image comes back.
        parser->parseXMLFile(m_tree.write(QStringLiteral("AlbumData.xml"), xml), true);
        return parser->getPhotosArray();
    }

    dqtest::TempTree m_tree;
};

// One expected record. The texts are UTF-8 bytes and must go through QString::fromUtf8 before a
// comparison, or the accented names would not match.
struct ExpectedPhoto
{
    const char *path; // below the fixture's library folder
    // Compared as text. "0" is expected while no roll has been met yet, "-1" when the image's roll
    // is not in the list or when an image without a roll follows a completed one.
    const char *eventID;
    const char *eventName;
    bool movie;
};

// The fixture's images in file order: one before any roll, rolls found and not found, an image
// without a roll after a completed one, a movie, a roll name given in two pieces.
const ExpectedPhoto kFixturePhotos[] = {
    {"Masters/2012/06/IMG_0001.jpg", "0", "Unknown", false},
    {"Masters/2012/06/IMG_0002.jpg", "7", "Summer Trip", false},
    {"Masters/2012/06/IMG_0003.jpg", "-1", "Unknown", false},
    {"Masters/2012/07/MVI_0004.mov", "8", "Beach & Sea", true},
    {"Masters/2012/07/IMG_0005.jpg", "-1", "Unknown", false},
    {"Masters/2012/08/Caf\xc3\xa9 & Bar.jpg", "9", "Caf\xc3\xa9 Nights", false},
};

// The folder is put in front of each expected path, so it must end with a slash. A failed ASSERT
// leaves only this helper, not the test that called it, so code after the call still runs.
void expectFixturePhotos(const QList<QVariantMap> &photos, const QString &folder)
{
    // Must come first and must be fatal: the loop runs over the parsed photos and would index past
    // the end of kFixturePhotos if there were more of them.
    ASSERT_EQ(photos.size(), qsizetype(std::size(kFixturePhotos)));
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const ExpectedPhoto &expected = kFixturePhotos[i];
        const QVariantMap &photo = photos.at(i);
        SCOPED_TRACE(expected.path);
        EXPECT_EQ(photo.value(DQMediaInfoRecord::PhotoPath).toString(), folder + QString::fromUtf8(expected.path));
        EXPECT_EQ(photo.value(DQMediaInfoRecord::EventID).toString(), QString::fromUtf8(expected.eventID));
        EXPECT_EQ(photo.value(DQMediaInfoRecord::EventName).toString(), QString::fromUtf8(expected.eventName));
        EXPECT_EQ(photo.value(DQMediaInfoRecord::PhotoIsMovie).toBool(), expected.movie);
        EXPECT_EQ(photo.value(DQMediaInfoRecord::iPhotoVersion).toString(), QStringLiteral("9.4.3 (9.4.3)"));
        // The five keys checked above are all a record may hold, so a parser that starts to store
        // another key fails here even when the known values are right.
        EXPECT_EQ(photo.size(), 5);
    }
}

TEST_F(PhotoParserTest, readsEveryImageWithTheEventOfItsRoll)
{
    DQiPhotoParser parser;
    parser.parseXMLFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")), true);
    EXPECT_TRUE(parser.errorString().isEmpty()) << qPrintable(parser.errorString());
    EXPECT_EQ(parser.appVersion(), QStringLiteral("9.4.3 (9.4.3)"));
    expectFixturePhotos(parser.getPhotosArray(), kFixtureLibraryFolder);

    // An event enters the list once its name has been read after its id, however the name is cut.
    const QList<QVariantMap> events = parser.eventsArray();
    // Fatal because at(1) and at(2) below need the entries to exist. Events stand in the order of
    // the rolls, so index 1 is roll 8, the one whose name holds an escaped ampersand.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events.at(1).value(DQMediaInfoRecord::EventID).toString(), QStringLiteral("8"));
    EXPECT_EQ(events.at(1).value(DQMediaInfoRecord::EventName).toString(), QStringLiteral("Beach & Sea"));
    EXPECT_EQ(events.at(2).value(DQMediaInfoRecord::EventName).toString(), QString::fromUtf8("Caf\xc3\xa9 Nights"));
}

// Rewrites the blanks of the fixture in four ways and expects the same records from each. A parser
// that took the text between two tags for a value, or counted on such text being there, would fail
// in at least one layout.
TEST_F(PhotoParserTest, layoutBetweenTagsNeverChangesTheRecords)
{
    const QByteArray original = readFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")));
    const QString text = QString::fromUtf8(original);
    // Matches only runs of blanks with a tag on both sides. The space in "Summer Trip" has letters
    // next to it, so values stay as they are.
    const QRegularExpression betweenTags(QStringLiteral(">\\s+<"));
    const struct
    {
        const char *name;
        QString xml;
    } layouts[] = {
        {"no blanks at all", QString(text).replace(betweenTags, QStringLiteral("><"))},
        {"single spaces", QString(text).replace(betweenTags, QStringLiteral("> <"))},
        {"carriage returns", QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
        {"blank lines", QString(text).replace(QStringLiteral("\n"), QStringLiteral("\n\n  \t"))},
    };
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.name);
        DQiPhotoParser parser;
        // The rewritten file lies in the temporary tree, yet the expected folder is still the
        // fixture's: photo paths come from the XML text, not from where the file was opened.
        expectFixturePhotos(parseText(layout.xml.toUtf8(), &parser), kFixtureLibraryFolder);
    }
}

// Also shows the defaults of a file that gives neither a version nor a roll.
TEST_F(PhotoParserTest, imageThatClosesTheDocumentIsNotLost)
{
    // No key follows the last image path, so nothing but the end of the document completes it.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist><dict><key>List of Rolls</key><array/>"
                           "<key>Master Image List</key><dict><key>1</key><dict>"
                           "<key>MediaType</key><string>Image</string>"
                           "<key>ImagePath</key><string>/Lib/Masters/last.jpg</string>"
                           "</dict></dict></dict></plist>";
    DQiPhotoParser parser;
    const QList<QVariantMap> photos = parseText(xml, &parser);
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::PhotoPath).toString(), QStringLiteral("/Lib/Masters/last.jpg"));
    // The document has no version entry, so the record carries "0.0" rather than lacking the key.
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::iPhotoVersion).toString(), QStringLiteral("0.0"));
    // The roll array is empty and the image names no roll, which gives "0" and not the "-1" of an
    // image that follows a completed one.
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::EventID).toString(), QStringLiteral("0"));
}

// Generates a library with a known rule for each image and then recomputes that rule for each
// record, so a lost, doubled or shifted record shows up at its index.
TEST_F(PhotoParserTest, largeLibraryIsReadWhole)
{
    constexpr int imageCount = 20000;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "\t<key>List of Rolls</key>\n\t<array>\n";
    // Rolls get the ids 1 to 50, the same range that i % 50 + 1 yields below, so no image points
    // to a roll that is missing.
    for (int roll = 1; roll <= 50; ++roll)
        xml += "\t\t<dict>\n\t\t\t<key>RollID</key>\n\t\t\t<integer>" + QByteArray::number(roll) +
               "</integer>\n\t\t\t<key>RollName</key>\n\t\t\t<string>Event " + QByteArray::number(roll) +
               "</string>\n\t\t</dict>\n";
    xml += "\t</array>\n\t<key>Master Image List</key>\n\t<dict>\n";
    // Image 75, for example, is an "Image" because 75 % 10 is 5, belongs to roll 75 % 50 + 1 = 26,
    // and has the path /Lib/Masters/x75.jpg because 75 % 37 is 1. Every tenth image, starting with
    // 0, is a movie. Unlike in the test before, a ThumbPath key follows each image path.
    for (int i = 0; i < imageCount; ++i) {
        // Paths of varied length, so the reader's buffer ends fall anywhere in the text.
        xml += "\t\t<key>" + QByteArray::number(i) + "</key>\n\t\t<dict>\n\t\t\t<key>MediaType</key>\n\t\t\t<string>" +
               (i % 10 ? "Image" : "Movie") + "</string>\n\t\t\t<key>Roll</key>\n\t\t\t<integer>" +
               QByteArray::number(i % 50 + 1) + "</integer>\n\t\t\t<key>ImagePath</key>\n\t\t\t<string>/Lib/Masters/" +
               QByteArray(i % 37, 'x') + QByteArray::number(i) +
               ".jpg</string>\n\t\t\t<key>ThumbPath</key>\n\t\t\t<string>/Lib/t.jpg</string>\n\t\t</dict>\n";
    }
    xml += "\t</dict>\n</dict>\n</plist>\n";

    DQiPhotoParser parser;
    const QList<QVariantMap> photos = parseText(xml, &parser);
    ASSERT_EQ(photos.size(), imageCount);
    for (int i = 0; i < imageCount; ++i) {
        const QVariantMap &photo = photos.at(i);
        // ASSERT stops at the first wrong record. With EXPECT a single shift could print tens of
        // thousands of failures.
        ASSERT_EQ(photo.value(DQMediaInfoRecord::PhotoPath).toString(),
                  QStringLiteral("/Lib/Masters/%1%2.jpg").arg(QString(i % 37, u'x')).arg(i));
        ASSERT_EQ(photo.value(DQMediaInfoRecord::EventName).toString(), QStringLiteral("Event %1").arg(i % 50 + 1));
        ASSERT_EQ(photo.value(DQMediaInfoRecord::PhotoIsMovie).toBool(), i % 10 == 0);
    }
}

// The image has to be read normally although the file names an external entity, and no text from
// outside the file may turn up in a record.
TEST_F(PhotoParserTest, externalEntityIsNeverFetched)
{
    DQiPhotoParser parser;
    parser.parseXMLFile(fixture(QStringLiteral("external-entity-AlbumData.xml")), true);
    const QList<QVariantMap> photos = parser.getPhotosArray();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::PhotoPath).toString(),
              QStringLiteral("/Library/Masters/IMG_0001.jpg"));
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::EventName).toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(photos.at(0).value(DQMediaInfoRecord::iPhotoVersion).toString(), QStringLiteral("9.4.3"));
    // Events are searched as well as photos, because roll names end up there even if no photo
    // refers to them.
    for (const QVariantMap &record : photos + parser.eventsArray()) {
        for (const QVariant &value : record) {
            // This and the next check look for the pieces of a Unix account line such as
            // root:x:0:0:, which would show that a system file had been pulled in.
            EXPECT_FALSE(value.toString().contains(QStringLiteral("root:"))) << qPrintable(value.toString());
            EXPECT_FALSE(value.toString().contains(QStringLiteral(":0:0:"))) << qPrintable(value.toString());
        }
    }
}

// Images finished before the fault must come back in order and with an error text set; the
// unfinished one must not appear.
TEST_F(PhotoParserTest, brokenFileKeepsThePhotosCompletedBeforeTheFault)
{
    const QByteArray whole = readFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")));
    const struct
    {
        const char *name;
        QByteArray xml;
        // Number of images completed before the fault. It follows from the fixture's order: a cut
        // at MVI_0004, the fourth image, leaves three, and a cut within IMG_0005 leaves four.
        qsizetype photos;
    } cases[] = {
        {"cut inside the fourth image", whole.left(whole.indexOf("MVI_0004")), 3},
        {"cut inside a tag", whole.left(whole.indexOf("IMG_0005") + 3), 4},
        {"garbage after the third image", whole.left(whole.indexOf("MVI_0004")) + "<<&&>", 3},
        {"not XML", QByteArray("this is no property list\n"), 0},
        {"binary bytes", QByteArray::fromHex("62706c6973743030d10102000000fffe"), 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DQiPhotoParser parser;
        const QList<QVariantMap> photos = parseText(c.xml, &parser);
        EXPECT_EQ(photos.size(), c.photos);
        // Holds for the empty file too: having nothing to read counts as an error, not as a
        // library without photos.
        EXPECT_FALSE(parser.errorString().isEmpty());
        // The survivors must be the first entries of kFixturePhotos, so a right count made of the
        // wrong images still fails.
        for (qsizetype i = 0; i < photos.size(); ++i)
            EXPECT_EQ(photos.at(i).value(DQMediaInfoRecord::PhotoPath).toString(),
                      kFixtureLibraryFolder + QString::fromUtf8(kFixturePhotos[i].path));
    }

    // A path that does not exist has to end in an empty list as well.
    DQiPhotoParser missing;
    missing.parseXMLFile(m_tree.filePath(QStringLiteral("nothing/AlbumData.xml")), true);
    EXPECT_TRUE(missing.getPhotosArray().isEmpty());
}

TEST_F(PhotoParserTest, removedPhotosAreLeftOutOnlyWhenTheFileIsChecked)
{
    const QString removed = kFixtureLibraryFolder + QStringLiteral("Masters/2012/06/IMG_0002.jpg");
    // The second entry matches no fixture image. It shows that only a matching path takes a photo
    // out: six images become five, not four.
    DQUserDefaults::standard().setObject(kRemovedPhotosKey, QVariantList{removed, QStringLiteral("/elsewhere.jpg")});

    DQiPhotoParser checking;
    checking.parseXMLFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")), true);
    EXPECT_TRUE(checking.needToCheckRemovedFiles());
    // The query takes the full path, in the same form as the stored entry and the PhotoPath of a
    // record.
    EXPECT_TRUE(checking.photoContainsInAlreadyRemovedList(removed));
    EXPECT_EQ(checking.getPhotosArray().size(), 5);
    EXPECT_TRUE(recordWith(checking.getPhotosArray(), DQMediaInfoRecord::PhotoPath, removed).isEmpty());

    DQiPhotoParser notChecking;
    // The stored list is still in place here, so the flag alone makes the difference: the query
    // denies the same path and all six photos return.
    notChecking.parseXMLFile(fixture(QStringLiteral("iPhoto Library/AlbumData.xml")), false);
    EXPECT_FALSE(notChecking.needToCheckRemovedFiles());
    EXPECT_FALSE(notChecking.photoContainsInAlreadyRemovedList(removed));
    EXPECT_EQ(notChecking.getPhotosArray().size(), 6);
}

TEST_F(PhotoParserTest, refreshDropsOnlyEntriesBelowTheLibraryFolder)
{
    DQUserDefaults &defaults = DQUserDefaults::standard();
    // The folder is /Pictures/Lib/, taken from the file path given below. Entries a and d lie
    // under it and go. Entry b only shares the beginning "/Pictures/Lib", which a prefix test
    // without the closing slash would take for a match, and c holds the folder in the middle of
    // its path, which a plain substring search would wrongly catch.
    defaults.setObject(kRemovedPhotosKey, QVariantList{
                                              QStringLiteral("/Pictures/Lib/Masters/a.jpg"),
                                              QStringLiteral("/Pictures/Lib 2/Masters/b.jpg"),
                                              QStringLiteral("/Backup/Pictures/Lib/Masters/c.jpg"),
                                              QStringLiteral("/Pictures/Lib/AlbumData.xml/d.jpg"),
                                              QStringLiteral("/Pictures/Other/e.jpg"),
                                          });
    DQiPhotoParser::refreshRemovedPhotosListForPath(QStringLiteral("/Pictures/Lib/AlbumData.xml"));
    // The entries that stay keep their order.
    EXPECT_EQ(
        defaults.stringArrayForKey(kRemovedPhotosKey),
        (QStringList{QStringLiteral("/Pictures/Lib 2/Masters/b.jpg"),
                     QStringLiteral("/Backup/Pictures/Lib/Masters/c.jpg"), QStringLiteral("/Pictures/Other/e.jpg")}));

    // With nothing recorded, nothing is written.
    defaults.removeObject(kRemovedPhotosKey);
    DQiPhotoParser::refreshRemovedPhotosListForPath(QStringLiteral("/Pictures/Lib/AlbumData.xml"));
    // The key must stay absent; storing an empty list would make contains() true.
    EXPECT_FALSE(defaults.contains(kRemovedPhotosKey));
}

// Works on records set by hand, so it needs neither a file nor the state reset of the fixture
// class.
TEST(PhotoLibraryTest, pathLookupAnswersTheFirstRecordWithThatPath)
{
    DQiPhotoLibrary library(QStringLiteral("/Lib/AlbumData.xml"));
    // /Lib/a.jpg occurs twice, with the events 1 and 3, so the answer tells which of the two the
    // lookup picks.
    library.setPhotosArray({
        {{DQMediaInfoRecord::PhotoPath, QStringLiteral("/Lib/a.jpg")},
         {DQMediaInfoRecord::EventID, QStringLiteral("1")}},
        {{DQMediaInfoRecord::PhotoPath, QStringLiteral("/Lib/b.jpg")},
         {DQMediaInfoRecord::EventID, QStringLiteral("2")}},
        {{DQMediaInfoRecord::PhotoPath, QStringLiteral("/Lib/a.jpg")},
         {DQMediaInfoRecord::EventID, QStringLiteral("3")}},
    });
    EXPECT_EQ(library.libraryEventForPath(QStringLiteral("/Lib/a.jpg")).value(DQMediaInfoRecord::EventID),
              QStringLiteral("1"));
    EXPECT_EQ(library.libraryEventForPath(QStringLiteral("/Lib/b.jpg")).value(DQMediaInfoRecord::EventID),
              QStringLiteral("2"));
    // The lookup is case-sensitive, and an unknown path gives an empty map.
    EXPECT_TRUE(library.libraryEventForPath(QStringLiteral("/Lib/A.jpg")).isEmpty());
    // The later duplicate cannot be reached by path but stays in the list.
    EXPECT_EQ(library.photosArray().size(), 3);
    EXPECT_EQ(library.libraryPath(), QStringLiteral("/Lib/AlbumData.xml"));
}

} // namespace
