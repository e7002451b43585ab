/*
 * Checks the language list and the user folder paths that DQWorkspaceAdditions reports. The tests
 * steer it through two pieces of shared state, the standard user defaults and the home directory
 * override, then read the answers back. The fixture undoes both after a test, since later tests in
 * the same process would otherwise see them.
 */
#include "engine/services/DQWorkspaceAdditions.h"

#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString languagesKey = QStringLiteral("AppleLanguages");

class DQWorkspaceAdditionsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DQUserDefaults::standard().removeObject(languagesKey);
        DQUserAccount::setRealHomeDirectoryForTesting(QString());
    }
};

} // namespace

TEST_F(DQWorkspaceAdditionsTest, preferredLanguagesAreTheFirstThreeOfTheUserList)
{
    DQUserDefaults::standard().setObject(languagesKey, QStringList{"en", "de", "fr", "uk"});
    // The list is cut after three entries and keeps the user's order, so "uk" drops out.
    EXPECT_EQ(DQWorkspaceAdditions::preferredLanguages(), QStringLiteral("en,de,fr"));
    DQUserDefaults::standard().setObject(languagesKey, QStringList{"uk"});
    EXPECT_EQ(DQWorkspaceAdditions::preferredLanguages(), QStringLiteral("uk"));
    // A stored empty list counts as an answer and gives an empty string; the system languages are
    // used when the key is absent, as the next test shows.
    DQUserDefaults::standard().setObject(languagesKey, QStringList());
    EXPECT_EQ(DQWorkspaceAdditions::preferredLanguages(), QString());
}

TEST_F(DQWorkspaceAdditionsTest, preferredLanguagesFallBackToTheSystemInterfaceLanguages)
{
    DQUserDefaults::standard().removeObject(languagesKey);
    // The expected text is worked out from the running system because it differs between machines.
    // mid copes with fewer than three languages.
    EXPECT_EQ(DQWorkspaceAdditions::preferredLanguages(), QLocale::system().uiLanguages().mid(0, 3).join(u','));
}

TEST_F(DQWorkspaceAdditionsTest, userFoldersAreBuiltFromTheRealHome)
{
    dqtest::TempTree home;
    DQUserAccount::setRealHomeDirectoryForTesting(home.path());
    // None of these folders is created in the temporary home, so the paths must be built without
    // asking whether they exist.
    EXPECT_EQ(DQWorkspaceAdditions::userApplicationsFolderPath(), home.path() + QStringLiteral("/Applications"));
    EXPECT_EQ(DQWorkspaceAdditions::userDownloadsFolderPath(), home.path() + QStringLiteral("/Downloads"));
    EXPECT_EQ(DQWorkspaceAdditions::mailDownloadsFolder(), home.path() + QStringLiteral("/Library/Mail Downloads"));
    EXPECT_EQ(DQWorkspaceAdditions::mailDownloadsFolderInMailContainer(),
              home.path() + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"));
}

TEST_F(DQWorkspaceAdditionsTest, localPathsAreLocalAndMissingOnesAreNot)
{
    dqtest::TempTree tree;
    EXPECT_TRUE(DQWorkspaceAdditions::isLocalPath(tree.mkdir(QStringLiteral("folder"))));
    // The missing path lies in the same tree as the local folder, so the answer depends on the
    // path existing.
    EXPECT_FALSE(DQWorkspaceAdditions::isLocalPath(tree.filePath(QStringLiteral("missing"))));
}
