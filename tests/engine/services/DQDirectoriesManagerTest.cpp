/*
 * Checks that the home folder and the standard user folders are found below the real home
 * directory, which the fixture replaces with a temporary tree for the length of a test.
 */
#include "engine/services/DQDirectoriesManager.h"

#include "platform/DQUserAccount.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The test main gives us a private, empty XDG configuration, so the XDG defaults apply.
class DQDirectoriesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { DQUserAccount::setRealHomeDirectoryForTesting(m_home.path()); }
    // The override is shared by the whole process and outlives the fixture, so it is taken back
    // here; otherwise later tests would still look into this test's tree.
    void TearDown() override { DQUserAccount::setRealHomeDirectoryForTesting(QString()); }

    dqtest::TempTree m_home;
};

} // namespace

TEST_F(DQDirectoriesManagerTest, standardFoldersLieInTheRealHome)
{
    const QString home = m_home.path();
    EXPECT_EQ(DQDirectoriesManager::homeFolderPath(), home);
    const struct
    {
        QString path;
        const char *name;
    } folders[] = {
        {DQDirectoriesManager::desktopFolderPath(), "Desktop"},
        {DQDirectoriesManager::documentsFolderPath(), "Documents"},
        {DQDirectoriesManager::musicFolderPath(), "Music"},
        {DQDirectoriesManager::moviesFolderPath(), "Videos"}, // the XDG videos folder
        {DQDirectoriesManager::picturesFolderPath(), "Pictures"},
        {DQDirectoriesManager::downloadsFolderPath(), "Downloads"},
    };
    // Exactly one slash is put in between, so the home path must come without a trailing one: the
    // movies folder, for example, is expected at home + "/Videos".
    for (const auto &folder : folders)
        EXPECT_EQ(folder.path, home + QLatin1Char('/') + QLatin1String(folder.name));
}
