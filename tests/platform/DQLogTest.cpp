/*
 * Catches log output in a test sink and expects one line per call, whether formatted or plain.
 */
#include "platform/DQLog.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(DQLog, formatsLinesWithTheProgramsFormatter)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    DQLog::format(QStringLiteral("Removing started. Files count = %lu Size to Clean = %llu"), quint64(3),
                  quint64(4096));
    DQLog::write(QStringLiteral("Dupliqa terminated."));
    // Detached before the assertion that may return early, since the sink refers to the local
    // list.
    DQLog::setSinkForTesting(nullptr);

    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("Removing started. Files count = 3 Size to Clean = 4096"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Dupliqa terminated."));
}
