/*
 * Pins down how a compiled pattern behaves at its limits: a search that backtracks too long gives
 * up, matching ignores case and normalization form, and a broken expression stays harmless.
 */
#include "selection/DQCompiledPattern.h"

#include "platform/DQLog.h"

#include <gtest/gtest.h>

namespace {

TEST(CompiledPatternTest, aRunawayMatchIsCutOffAndReportedAsATimeOut)
{
    // Nested repeats before a failing end: exponential backtracking.
    const DQCompiledPattern pattern(QStringLiteral("(a+)+$"));
    bool timedOut = false;
    EXPECT_FALSE(pattern.findFirst(QString(64, QLatin1Char('a')) + QStringLiteral("b"), &timedOut).has_value());
    EXPECT_TRUE(timedOut);
    // The flag still holds true from the search above, so this also proves that a search ending in
    // time resets it.
    EXPECT_TRUE(pattern.findFirst(QStringLiteral("xaa"), &timedOut).has_value());
    EXPECT_FALSE(timedOut);
}

TEST(CompiledPatternTest, matchesAreCaseInsensitiveAndMeetPrecomposedText)
{
    // A decomposed pattern still finds the precomposed text it stands for.
    const DQCompiledPattern pattern(QStringLiteral("o\u0301|x"));
    const QList<DQCompiledPattern::Match> matches = pattern.findAll(QStringLiteral("\u00D3 X \u00F3"));
    ASSERT_EQ(matches.size(), 3);
    // Offsets count in the precomposed text. Decomposed, the first letter would take two units and
    // the X would start at 3.
    EXPECT_EQ(matches.at(1).start, 2);
    EXPECT_EQ(matches.at(1).end, 3);
}

TEST(CompiledPatternTest, aPatternThatDoesNotCompileMatchesNothing)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    const DQCompiledPattern pattern(QStringLiteral("(unclosed"));
    DQLog::setSinkForTesting(nullptr);
    EXPECT_FALSE(pattern.isValid());
    EXPECT_FALSE(pattern.findFirst(QStringLiteral("(unclosed")).has_value());
    EXPECT_EQ(lines.size(), 1);
}

} // namespace
