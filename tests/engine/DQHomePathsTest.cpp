/*
 * Checks the home, library and container paths that are built by joining fixed parts to the real
 * home. Before each test the fixture moves that home to a made-up one with capitals and a space,
 * so that changes of case and careless joining would show. The sandbox flag is read ahead of the
 * move, which lets the last test ask again under a different home and compare the two answers.
 */
#include "engine/DQHomePaths.h"

#include "platform/DQUserAccount.h"

#include <gtest/gtest.h>

namespace {

class HomePathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Decide the sandbox flag from the true environment before the real home is moved.
        m_sandboxed = DQHomePaths::isRunningSandboxed();
        DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/Ann Smith"));
    }
    void TearDown() override { DQUserAccount::setRealHomeDirectoryForTesting(QString()); }

    bool m_sandboxed = false;
};

TEST_F(HomePathsTest, libraryPathsAreJoinedUnderTheRealHome)
{
    EXPECT_EQ(DQHomePaths::realHomeDirectory(), QStringLiteral("/home/Ann Smith"));
    // The lowering covers the home's part too, not just "Library", so this value fits comparisons
    // with paths lower-cased as a whole and not with paths as written on disk.
    EXPECT_EQ(DQHomePaths::userLibraryPathLowercase(), QStringLiteral("/home/ann smith/library"));
    EXPECT_EQ(DQHomePaths::mailDownloadsPath(), QStringLiteral("/home/Ann Smith/Library/Mail Downloads"));
    EXPECT_EQ(DQHomePaths::containerMailDownloadsPath(),
              QStringLiteral("/home/Ann Smith/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"));
}

TEST_F(HomePathsTest, containerDataPathsNameTheGivenOrOurOwnIdentifier)
{
    EXPECT_EQ(DQHomePaths::containerDataPathForBundleIdentifier(QStringLiteral("com.apple.iApps")),
              QStringLiteral("/home/Ann Smith/Library/Containers/com.apple.iApps/Data"));
    EXPECT_EQ(DQHomePaths::containerDataPathForBundleIdentifier(),
              QStringLiteral("/home/Ann Smith/Library/Containers/com.orvane.Dupliqa/Data"));
}

TEST_F(HomePathsTest, theSandboxFlagIsDecidedOnceForTheProcess)
{
    // The real home now differs from $HOME, yet the answer stays what it was.
    ASSERT_NE(DQUserAccount::processHomeDirectory(), DQUserAccount::realHomeDirectory());
    EXPECT_EQ(DQHomePaths::isRunningSandboxed(), m_sandboxed);
}

} // namespace
