/*
 * Checks the usage records that a controller keeps as an array in the user defaults. Starting a
 * scan appends a record with the folder count; the finish of a scan or of a removal writes its
 * size and file count into the last record, so a start has to come first. A finish that finds no
 * record only logs a line. The results are read back through the defaults, in one test by a second
 * store over the same file.
 */
#include "shell/DQStatisticsController.h"

#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Stats = DQStatisticsController;

class DQStatisticsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { lines.append(line); });
    }
    // `lines` is declared last and so destroyed first. Taking the sink off here keeps a late log
    // line from reaching it.
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    QVariantList records() const { return defaults.arrayForKey(Stats::UserStatisticsArrayKey); }

    dqtest::TempTree tree;
    QString file = tree.filePath(QStringLiteral("defaults.plist"));
    DQUserDefaults defaults{file};
    Stats stats{defaults};
    QStringList lines;
};

TEST_F(DQStatisticsControllerTest, aFinishWithoutARecordLogsAndStoresNothing)
{
    struct Case
    {
        const char *name;
        // Tells a missing key from a stored empty array. Both get the same log line, and neither
        // may turn into the other: a finish must not create the array.
        bool storeEmptyArray;
        bool removal;
        const char *line;
    };
    const Case cases[] = {
        {"removal, no array", false, true, "Strange... There is no stats array at this point. Removed."},
        {"removal, empty array", true, true, "Strange... There is no stats array at this point. Removed."},
        {"scan, no array", false, false, "Strange... There is no stats array at this point. Scanned."},
        {"scan, empty array", true, false, "Strange... There is no stats array at this point. Scanned."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one store, so each begins by clearing what the one before left.
        defaults.removeObject(Stats::UserStatisticsArrayKey);
        if (c.storeEmptyArray)
            defaults.setObject(Stats::UserStatisticsArrayKey, QVariantList());
        lines.clear();

        if (c.removal)
            stats.removalFinishedWithSize(100, 2);
        else
            stats.scanFinishedWithSize(100, 2);

        EXPECT_EQ(lines, QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(defaults.contains(Stats::UserStatisticsArrayKey), c.storeEmptyArray);
        EXPECT_TRUE(records().isEmpty());
    }
}

TEST_F(DQStatisticsControllerTest, aScanAppendsItsRecordAndBothFinishesWriteIntoTheLastOne)
{
    // Sizes above the signed range must come back whole.
    const quint64 huge = (quint64(1) << 63) + 5;

    stats.addScanWithFoldersCount(3);
    ASSERT_EQ(records().size(), 1);
    // Until a finish comes, the found size and file count are missing from the record, not zero.
    EXPECT_EQ(records().at(0).toMap(), (QVariantMap{{Stats::FoldersDroppedKey, 3}}));

    stats.scanFinishedWithSize(5000000000ULL, 7);
    // From here on the first record is out of reach. Both finishes below go into the second, the
    // removal adding to what the scan wrote, so it ends with 1 + 2 + 2 = 5 keys and the first with
    // 3.
    stats.addScanWithFoldersCount(1);
    stats.scanFinishedWithSize(huge, 2);
    stats.removalFinishedWithSize(4000, 1);

    // Read back from the file by a store of its own, so what counts is what was written.
    ASSERT_TRUE(defaults.synchronize());
    DQUserDefaults reread(file);
    const QVariantList stored = reread.arrayForKey(Stats::UserStatisticsArrayKey);
    ASSERT_EQ(stored.size(), 2);

    const QVariantMap first = stored.at(0).toMap();
    // QVariantMap keeps its keys sorted, hence the alphabetical order. The names are spelled out
    // here, not taken from the constants, so renaming a key in the stored file fails the test.
    EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("FoundFiles"), QStringLiteral("FoundSize"),
                                         QStringLiteral("NumberOfFoldersDropped")}));
    EXPECT_EQ(first.value(Stats::FoldersDroppedKey).toLongLong(), 3);
    EXPECT_EQ(first.value(Stats::FoundSizeKey).toULongLong(), 5000000000ULL);
    EXPECT_EQ(first.value(Stats::FoundFilesKey).toLongLong(), 7);

    const QVariantMap last = stored.at(1).toMap();
    EXPECT_EQ(last.size(), 5);
    EXPECT_EQ(last.value(Stats::FoldersDroppedKey).toLongLong(), 1);
    // 2^63 + 5 is 9223372036854775813, just above the largest qint64; read as a signed number it
    // would come out negative.
    EXPECT_EQ(last.value(Stats::FoundSizeKey).toULongLong(), huge);
    EXPECT_EQ(last.value(Stats::FoundFilesKey).toLongLong(), 2);
    EXPECT_EQ(last.value(Stats::RemovedSizeKey).toULongLong(), 4000u);
    EXPECT_EQ(last.value(Stats::RemovedFilesKey).toLongLong(), 1);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(DQStatisticsControllerTest, aValueThatIsNotAnArrayStartsTheRecordsAfresh)
{
    // A string under the key does not read as an array. The next start replaces it, and the old
    // value is lost.
    defaults.setString(Stats::UserStatisticsArrayKey, QStringLiteral("garbage"));
    stats.addScanWithFoldersCount(2);
    EXPECT_EQ(records(), (QVariantList{QVariantMap{{Stats::FoldersDroppedKey, 2}}}));
}

// Appending means reading the stored array and writing it back longer. If two threads did so at
// once without a lock, one would overwrite the other's record and fewer than 4 * 50 = 200 would
// remain.
TEST_F(DQStatisticsControllerTest, scansStartedOnSeveralThreadsAtOnceAreAllKept)
{
    constexpr int threads = 4;
    constexpr int scansPerThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < scansPerThread; ++i) {
                stats.addScanWithFoldersCount(t);
                // This writes into whichever record is newest at that moment, perhaps another
                // thread's. Starts and finishes cannot be paired, so only the count and the last
                // record are checked.
                stats.scanFinishedWithSize(quint64(i), i);
            }
        });
    }
    // Joining comes before reading the records, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread &worker : workers)
        worker.join();

    const QVariantList stored = records();
    ASSERT_EQ(stored.size(), threads * scansPerThread);
    // The last call of all was a finish, which lands on the newest record.
    EXPECT_TRUE(stored.last().toMap().contains(Stats::FoundSizeKey));
}

} // namespace
