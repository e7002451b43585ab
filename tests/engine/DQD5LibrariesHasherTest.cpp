/*
 * Checks the stamps that tell whether a library changed since the last scan. A stamp is the
 * modification time of the library's file as UTC text, kept in the user defaults in a dictionary
 * keyed by path. Asking whether a library changed also records its current stamp, so the answer
 * depends on the calls made before.
 */
#include "engine/DQD5LibrariesHasher.h"

#include "DQLibraryTestSupport.h"
#include "support/NativeNames.h"

#include <QTimeZone>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace dqlibrarytest;

namespace {

class LibrariesHasherTest : public ::testing::Test
{
protected:
    // The stamps live in the user defaults, outside the fixture, so the state is reset on both
    // sides of a test to keep its entries out of the next one.
    void SetUp() override { resetLibraryState(); }
    void TearDown() override { resetLibraryState(); }

    static QVariantMap storedStamps() { return DQUserDefaults::standard().dictionaryForKey(kHashesKey); }

    dqtest::TempTree m_tree;
};

TEST_F(LibrariesHasherTest, stampIsTheModificationDateTextAndIsRecorded)
{
    const QString path = m_tree.write(QStringLiteral("Lib/AlbumData.xml"), "<plist/>");
    // 10:00 UTC is 11:00 in Paris; the stamp is always written in UTC.
    ASSERT_TRUE(setModificationTime(path, QDateTime(QDate(2026, 12, 18), QTime(11, 0), QTimeZone("Europe/Paris"))));
    EXPECT_EQ(DQD5LibrariesHasher::MD5HashFromFile(path), QStringLiteral("2026-12-18 10:00:00 +0000"));
    EXPECT_EQ(storedStamps().value(path).toString(), QStringLiteral("2026-12-18 10:00:00 +0000"));

    const QString missing = m_tree.filePath(QStringLiteral("Gone/AlbumData.xml"));
    // A missing file gives an empty stamp, yet its path is still recorded, which brings the
    // dictionary to two entries.
    EXPECT_EQ(DQD5LibrariesHasher::MD5HashFromFile(missing), QString());
    EXPECT_TRUE(storedStamps().contains(missing));
    EXPECT_EQ(storedStamps().size(), 2);
}

TEST_F(LibrariesHasherTest, aLibraryInAFolderWhoseNameIsNotUtf8IsStampedFromItsOwnFile)
{
    // A decoy: its folder has the name that a lossy decoding of the other would give, so a path
    // that lost its byte would lead to this file's time.
    m_tree.write(QStringLiteral("Bibl\uFFFD/AlbumData.xml"), "<plist/>");
    dqtest::mkdirNative(m_tree, "Bibl\xE9");
    const QString path = dqtest::writeNative(m_tree, "Bibl\xE9/AlbumData.xml", "<plist/>");
    // UTIME_OMIT leaves the access time alone. The second entry is the modification time:
    // 1800000000 seconds is 2027-01-15 08:00:00 UTC.
    const timespec times[2] = {{0, UTIME_OMIT}, {1800000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, DQPath::toNative(path).constData(), times, 0), 0);
    EXPECT_EQ(DQD5LibrariesHasher::MD5HashFromFile(path), QStringLiteral("2027-01-15 08:00:00 +0000"));
}

TEST_F(LibrariesHasherTest, fileCountsAsChangedUntilItsStampWasRecorded)
{
    const QString first = m_tree.write(QStringLiteral("One/AlbumData.xml"), "<plist/>");
    const QString second = m_tree.write(QStringLiteral("Two/AlbumData.xml"), "<plist/>");
    ASSERT_TRUE(setModificationTime(first, QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC)));

    EXPECT_TRUE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(first)); // no dictionary yet
    EXPECT_FALSE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(first));
    EXPECT_TRUE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(second)); // no stamp for this path
    EXPECT_FALSE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(first));

    // One second is the smallest change the stamp text can show.
    ASSERT_TRUE(setModificationTime(first, QDateTime(QDate(2020, 1, 1), QTime(8, 0, 1), Qt::UTC)));
    EXPECT_TRUE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(first));
    EXPECT_FALSE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(first));
    EXPECT_FALSE(DQD5LibrariesHasher::libraryDidChangeFromLastScan(second));
    // Recording a new stamp for a known path replaces its entry, so five more calls still leave
    // two.
    EXPECT_EQ(storedStamps().size(), 2);
}

} // namespace
