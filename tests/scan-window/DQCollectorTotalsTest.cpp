// The marked files' totals: sums of signed deltas that never wrap, announced size first.

#include "scan-window/DQCollectorTotals.h"

#include "platform/DQLog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <limits>

namespace {

// The most negative qint64 has a magnitude one above kMax64, so negating it as a signed number
// would overflow. The table below therefore writes that magnitude as quint64(kMax64) + 1.
constexpr quint64 kMax = std::numeric_limits<quint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();

TEST(CollectorTotalsTest, appliedHoldsTheSumInsideTheRange)
{
    struct Case
    {
        quint64 value;
        qint64 delta;
        quint64 expected;
        bool clamped;
    };
    // The rows pair exact hits with near misses: 10 - 10 reaches 0 unclamped, while 10 - 11 stops
    // at 0 and sets the flag. Likewise kMax - 1 + 1 just fits, but kMax + 1 stays at kMax.
    const Case cases[] = {
        {10, 5, 15, false},
        {10, -10, 0, false},
        {10, -11, 0, true},
        {0, kMin64, 0, true},
        {quint64(kMax64) + 1, kMin64, 0, false},
        {kMax - 1, 1, kMax, false},
        {kMax, 1, kMax, true},
        {kMax, kMin64, kMax - quint64(kMax64) - 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " + " << c.delta);
        // Starting from the opposite of the expected flag proves that applied() writes it in both
        // outcomes, not only when it clamps.
        bool clamped = !c.clamped;
        EXPECT_EQ(DQCollectorTotals::applied(c.value, c.delta, &clamped), c.expected);
        EXPECT_EQ(clamped, c.clamped);
    }
}

TEST(CollectorTotalsTest, deltasAddUpAndABelowZeroDeltaStopsAtZeroWithALogLine)
{
    QStringList logged;
    DQLog::setSinkForTesting([&logged](const QString &line) { logged.append(line); });
    DQCollectorTotals totals;
    QStringList announced;
    QObject::connect(&totals, &DQCollectorTotals::sizeChanged, &totals,
                     [&](quint64 size) { announced.append(QStringLiteral("size %1").arg(size)); });
    QObject::connect(&totals, &DQCollectorTotals::countChanged, &totals,
                     [&](quint64 count) { announced.append(QStringLiteral("count %1").arg(count)); });
    QSignalSpy notEmpty(&totals, &DQCollectorTotals::collectorNotEmptyChanged);

    totals.addDeltas(3000, 3);
    totals.addDeltas(-1000, -1);
    EXPECT_EQ(totals.size(), 2000u);
    EXPECT_EQ(totals.count(), 2u);
    EXPECT_TRUE(logged.isEmpty());
    // From 2000 and 2 both totals would go below zero, to -3000 and -2. Both stop at 0, yet the
    // call logs a single line.
    totals.addDeltas(-5000, -4);
    EXPECT_EQ(totals.size(), 0u);
    EXPECT_EQ(totals.count(), 0u);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("-5000"))) << logged.first().toStdString();
    EXPECT_FALSE(totals.collectorNotEmpty());

    EXPECT_EQ(announced, (QStringList{"size 3000", "count 3", "size 2000", "count 2", "size 0", "count 0"}));
    // Three calls give two signals: the flag turns true at the first and false at the last, while
    // going from 3 to 2 leaves it as it was.
    ASSERT_EQ(notEmpty.size(), 2);
    EXPECT_TRUE(notEmpty.at(0).at(0).toBool());
    EXPECT_FALSE(notEmpty.at(1).at(0).toBool());
    // The sink holds a reference to the local list, so it is removed before that list goes out of
    // scope.
    DQLog::setSinkForTesting(nullptr);
}

} // namespace
