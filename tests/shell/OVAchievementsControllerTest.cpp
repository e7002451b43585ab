/*
 * Exercises the achievements controller on top of a defaults store kept in a temporary file. A
 * test seeds the saved total, builds a controller that reads it on construction, and then compares
 * level, rank, size strings and stored value. The controller starts at level 1 whatever the total,
 * so the tests call updateLevel and then updateRank before they read the level and rank. Log
 * output is captured through the sink, since the message for an exhausted limit table appears
 * nowhere else. The static level and progress calculations are also checked directly against
 * numbers.
 */
#include "shell/OVAchievementsController.h"

#include "engine/DQSizeText.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <limits>

namespace {

// Compared with whole captured lines, so it has to match the logged text character for character.
const QString allLimitsLine = QStringLiteral("All limits exceeded... need to invent smth (=");

class OVAchievementsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { lines.append(line); });
    }
    // The sink captures the fixture, so it is removed here, before the list it appends to is
    // destroyed.
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    // Declaration order matters: the file path is made from the tree and the store from the path,
    // and destruction runs the other way, so the folder outlives the store.
    dqtest::TempTree tree;
    QString file = tree.filePath(QStringLiteral("defaults.plist"));
    DQUserDefaults defaults{file};
    QStringList lines;
};

TEST_F(OVAchievementsControllerTest, aMissingTotalIsStoredAsZeroAndAStoredOneIsRead)
{
    {
        // With no saved value the constructor reports zero and also writes it. The file is then
        // opened through a second store object, so a value held only in the memory of the first
        // would not pass.
        OVAchievementsController achievements(defaults);
        EXPECT_EQ(achievements.userTotalSize(), 0u);
        EXPECT_EQ(achievements.userLevel(), 1);
    }
    // Written out at once, not only at the next batch.
    EXPECT_TRUE(DQUserDefaults(file).contains(OVAchievementsController::TotalSizeSavedKey));

    // The value is larger than 32 bits can hold (4294967295), so a narrowed read or write would
    // show up.
    defaults.setUnsigned64(OVAchievementsController::TotalSizeSavedKey, 123456789012ULL);
    OVAchievementsController achievements(defaults);
    EXPECT_EQ(achievements.userTotalSize(), 123456789012ULL);
}

TEST_F(OVAchievementsControllerTest, theLevelIsTheFirstWhoseLimitIsAboveTheTotalAndNeverPassesSeven)
{
    struct Case
    {
        quint64 total;
        qint64 level;
        const char *rank;
        bool allLimitsExceeded;
    };
    // The totals sit on both sides of the first limits: 3999999999 is still level 1, while
    // 4000000000 equals that level's limit and so already counts as level 2. From 10000000000000
    // on no limit lies above the total; the level then stays at 7 and the extra line is logged.
    const Case cases[] = {
        {0, 1, "Green Private", false},
        {3999999999ULL, 1, "Green Private", false},
        {4000000000ULL, 2, "Shrub Capral", false},
        {10999999999ULL, 2, "Shrub Capral", false},
        {11000000000ULL, 3, "Glade Captain", false},
        {23000000000ULL, 4, "Forest Major", false},
        {49000000000ULL, 5, "Jungle Colonel", false},
        {101000000000ULL, 6, "Tropical Marshal", false},
        {999999999999ULL, 6, "Tropical Marshal", false},
        {1000000000000ULL, 7, "Supreme Woodland Commander", false},
        {9999999999999ULL, 7, "Supreme Woodland Commander", false},
        {10000000000000ULL, 7, "Supreme Woodland Commander", true},
        {std::numeric_limits<quint64>::max(), 7, "Supreme Woodland Commander", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        defaults.setUnsigned64(OVAchievementsController::TotalSizeSavedKey, c.total);
        OVAchievementsController achievements(defaults);
        // Cleared after construction, so the check for the extra line sees just what updateLevel
        // and updateRank log for this case.
        lines.clear();
        achievements.updateLevel();
        achievements.updateRank();
        EXPECT_EQ(achievements.userLevel(), c.level);
        EXPECT_EQ(achievements.userRank(), QString::fromLatin1(c.rank));
        EXPECT_EQ(lines.contains(allLimitsLine), c.allLimitsExceeded);
        // The static calculation has to agree with the level the controller climbed to.
        EXPECT_EQ(OVAchievementsController::levelForTotal(c.total), c.level);

        // Asking again changes nothing.
        achievements.updateLevel();
        EXPECT_EQ(achievements.userLevel(), c.level);
    }
}

TEST_F(OVAchievementsControllerTest, oneByteMoreCrossesIntoTheNextLevelAndTheTotalIsPersisted)
{
    defaults.setUnsigned64(OVAchievementsController::TotalSizeSavedKey, 3999999999ULL);
    OVAchievementsController achievements(defaults);
    achievements.updateLevel();
    ASSERT_EQ(achievements.userLevel(), 1);

    // 3999999999 + 1 = 4000000000, exactly the limit of level 1, which is enough to leave it.
    achievements.shreddingFinishedAndRemoved(1, false, false);
    achievements.updateLevel();
    achievements.updateRank();

    EXPECT_EQ(achievements.lastTimeSize(), 1u);
    EXPECT_EQ(achievements.userTotalSize(), 4000000000ULL);
    EXPECT_EQ(achievements.userLevel(), 2);
    EXPECT_EQ(achievements.userRank(), QStringLiteral("Shrub Capral"));
    EXPECT_EQ(achievements.scanSavedString(), DQSizeText::stringWithSize(1));
    EXPECT_EQ(achievements.totallySavedString(), DQSizeText::stringWithSize(4000000000ULL));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total size saved: ") + DQSizeText::stringWithSize(4000000000ULL)));

    // Flushes the new total to the file, which the store object opened next reads for itself.
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(DQUserDefaults(file).unsigned64ForKey(OVAchievementsController::TotalSizeSavedKey), 4000000000ULL);
    // A new controller (the next run) starts from the stored total, at level 1 until it climbs.
    OVAchievementsController next(defaults);
    EXPECT_EQ(next.userTotalSize(), 4000000000ULL);
    EXPECT_EQ(next.userLevel(), 1);
}

TEST_F(OVAchievementsControllerTest, removalsAddUpWithoutEverWrappingRound)
{
    OVAchievementsController achievements(defaults);
    // The last size is replaced by each removal while the total grows: 3000000000 + 2000000000 =
    // 5000000000, with 2000000000 left as the last size.
    achievements.shreddingFinishedAndRemoved(3000000000ULL, true, true);
    achievements.shreddingFinishedAndRemoved(2000000000ULL, false, false);
    EXPECT_EQ(achievements.lastTimeSize(), 2000000000ULL);
    EXPECT_EQ(achievements.userTotalSize(), 5000000000ULL);

    // Plain unsigned addition would wrap 5000000000 plus the maximum round to 4999999999. The sum
    // has to stop at the maximum instead, both in the controller and in the store.
    achievements.shreddingFinishedAndRemoved(std::numeric_limits<quint64>::max(), false, false);
    EXPECT_EQ(achievements.userTotalSize(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(defaults.unsigned64ForKey(OVAchievementsController::TotalSizeSavedKey),
              std::numeric_limits<quint64>::max());
}

TEST(OVAchievementsControllerProgress, progressRunsFromTheLevelsStartToItsLimit)
{
    struct Case
    {
        quint64 total;
        qint64 level;
        double progress;
    };
    // Progress is the share of the level's own span that is covered, held between 0 and 1. Level 2
    // runs from 4000000000 to 11000000000, so 7500000000 is 3.5 of 7 billion, or 0.5. Below the
    // start an unsigned difference would wrap to a huge number, hence the case that expects 0.
    const Case cases[] = {
        {0, 1, 0.0},
        {2000000000ULL, 1, 0.5},
        {4000000000ULL, 2, 0.0},
        {7500000000ULL, 2, 0.5},
        {3000000000ULL, 2, 0.0},     // below the level's start
        {11000000000ULL, 2, 1.0},    // at its limit
        {10000000000000ULL, 7, 1.0}, // past the last limit
        {5500000000000ULL, 7, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_DOUBLE_EQ(OVAchievementsController::progressInLevel(c.total, c.level), c.progress);
    }
}

} // namespace
