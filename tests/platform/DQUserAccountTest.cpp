/*
 * Checks that the real home directory stays put while HOME points elsewhere, and that a test can
 * override it and undo that again.
 */
#include "platform/DQUserAccount.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TEST(DQUserAccount, realHomeComesFromTheUserDatabaseNotFromHome)
{
    const QString real = DQUserAccount::realHomeDirectory();
    ASSERT_FALSE(real.isEmpty());
    const QByteArray processHome = qgetenv("HOME");
    // Set up before HOME changes, so the old value comes back however the test ends.
    const auto restore = qScopeGuard([&processHome] { qputenv("HOME", processHome); });
    qputenv("HOME", "/tmp/dupliqa-sandbox-home");
    EXPECT_EQ(DQUserAccount::realHomeDirectory(), real);
    EXPECT_EQ(DQUserAccount::processHomeDirectory(), QStringLiteral("/tmp/dupliqa-sandbox-home"));
    EXPECT_EQ(DQUserAccount::homeDirectoryOfUser(DQUserAccount::loginName()), real);
}

TEST(DQUserAccount, overriddenRealHomeIsRestoredByAnEmptyText)
{
    const QString real = DQUserAccount::realHomeDirectory();
    DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/tester/"));
    // The trailing slash is dropped, so paths can be joined to the result.
    EXPECT_EQ(DQUserAccount::realHomeDirectory(), QStringLiteral("/home/tester"));
    // Without this the override would stay in force for later tests in the same process.
    DQUserAccount::setRealHomeDirectoryForTesting(QString());
    EXPECT_EQ(DQUserAccount::realHomeDirectory(), real);
}

TEST(DQUserAccount, unknownUserHasNoHome)
{
    EXPECT_TRUE(DQUserAccount::homeDirectoryOfUser(QStringLiteral("no-such-user-for-dupliqa")).isEmpty());
    EXPECT_TRUE(DQUserAccount::homeDirectoryOfUser(QString()).isEmpty());
}

} // namespace
