/*
 * Checks when a folder in the user's home gets a named image instead of the icon of its own path.
 * Each test runs with the home directory set to /home/ann, so the results don't depend on who runs
 * them. One test passes the sandbox flag and version directly, the other lets the helper find
 * them.
 */
#include "engine/DQSandboxIcons.h"

#include "engine/DQHomePaths.h"
#include "platform/DQUserAccount.h"

#include <gtest/gtest.h>

namespace {

// Both the home directory and the environment variable belong to the whole process, so TearDown
// resets them for the tests that follow.
class SandboxIconsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Decide the sandbox flag from the true environment before the real home is moved.
        (void)DQHomePaths::isRunningSandboxed();
        DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/ann"));
    }
    void TearDown() override
    {
        DQUserAccount::setRealHomeDirectoryForTesting(QString());
        qunsetenv("DUPLIQA_APPKIT_VERSION");
    }
};

struct IconCase
{
    const char *path;
    bool sandboxed;
    double version;
    const char *imageName; // empty: the path's own icon
};

TEST_F(SandboxIconsTest, oldFrameworksInASandboxGetOurImagesForTheStandardFolders)
{
    // The last version with replaced images is 1265: 1265.9 still counts as 1265, while 1266.0
    // gets the path.
    const IconCase cases[] = {
        {"/home/ann/Downloads", true, 1265.0, "DownloadsFolder"},
        {"/home/ann/Downloads", true, 1265.9, "DownloadsFolder"}, // rounded down
        {"/home/ann", true, 1138.0, "HomeFolderIcon"},
        {"/home/ann/Movies", true, 1265.0, "MovieFolderIcon"},
        {"/home/ann/Applications", true, 1265.0, "ApplicationsFolderIcon"},
        {"/home/ann/Downloads", true, 1266.0, ""},
        {"/home/ann/Downloads", false, 1265.0, ""},
        {"/home/ann/Downloads/file.zip", true, 1265.0, ""},
        {"/home/ann/Downloads/", true, 1265.0, ""}, // only the exact path
        {"/home/bob/Downloads", true, 1265.0, ""},
    };
    for (const IconCase &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(testing::Message() << c.path << " sandboxed " << c.sandboxed << " version " << c.version);
        const DQIconSource source = DQSandboxIcons::iconSourceForFile(path, c.sandboxed, c.version);
        EXPECT_EQ(source.imageName, QString::fromUtf8(c.imageName));
        // Image name and path exclude each other: a source with an image has an empty path.
        EXPECT_EQ(source.path, *c.imageName ? QString() : path);
    }
}

TEST_F(SandboxIconsTest, theProcessWideHelperUsesTheSandboxFlagAndTheFrameworkVersion)
{
    qputenv("DUPLIQA_APPKIT_VERSION", "1265");
    const DQIconSource source = DQSandboxIcons::iconSourceForFileUnderSandboxing(QStringLiteral("/home/ann/Downloads"));
    // The flag comes from the real environment, so either outcome can be right.
    if (DQHomePaths::isRunningSandboxed())
        EXPECT_EQ(source.imageName, QStringLiteral("DownloadsFolder"));
    else
        EXPECT_EQ(source.path, QStringLiteral("/home/ann/Downloads"));
}

} // namespace
