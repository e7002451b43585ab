/*
 * Changes DUPLIQA_APPKIT_VERSION within one process and expects each call to read it anew: a
 * number is used, other text gives the default.
 */
#include "platform/DQFrameworkVersion.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

TEST(FrameworkVersion, theNewerBranchesRunUnlessTheEnvironmentAsksForAnOlderFramework)
{
    // An inherited value would otherwise decide the first check.
    qunsetenv("DUPLIQA_APPKIT_VERSION");
    EXPECT_GT(DQFrameworkVersion::appKitVersionNumber(), 1265.0);
    qputenv("DUPLIQA_APPKIT_VERSION", "1265.1");
    EXPECT_DOUBLE_EQ(DQFrameworkVersion::appKitVersionNumber(), 1265.1);
    qputenv("DUPLIQA_APPKIT_VERSION", "old");
    EXPECT_DOUBLE_EQ(DQFrameworkVersion::appKitVersionNumber(), DQFrameworkVersion::kDefaultAppKitVersion);
    qunsetenv("DUPLIQA_APPKIT_VERSION");
}
