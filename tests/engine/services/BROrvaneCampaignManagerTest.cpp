/*
 * Checks how the campaign manager chooses a campaign. A campaign file whose trimmed content is a
 * plain identifier comes first; otherwise the value saved in the user defaults under campaignKey
 * stands in, held to the same rule. The fixture builds managers over a freshly written file or
 * over a path that has none, while the defaults are shared by the managers of one test. Results
 * are checked as the bare string and as the "&ovc=" parameter built from it.
 */
#include "engine/services/BROrvaneCampaignManager.h"

#include "platform/DQBundle.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const QString campaignKey = QStringLiteral("OVCampaign");

class BROrvaneCampaignManagerTest : public ::testing::Test
{
protected:
    dqtest::TempTree m_tree;
    // Has to stay between m_tree and m_defaults: members are initialised in declaration order, the
    // path comes from the tree and the store is opened on it. It is a field so that a test can
    // open the same plist a second time.
    QString m_defaultsPath = m_tree.filePath(QStringLiteral("defaults.plist"));
    DQUserDefaults m_defaults{m_defaultsPath};

    std::unique_ptr<BROrvaneCampaignManager> managerWithFile(const QByteArray &content)
    {
        return BROrvaneCampaignManager::createForTesting(m_defaults, m_tree.write(QStringLiteral("campaign"), content));
    }
    std::unique_ptr<BROrvaneCampaignManager> managerWithoutFile()
    {
        return BROrvaneCampaignManager::createForTesting(m_defaults, m_tree.filePath(QStringLiteral("missing")));
    }
};

struct FileCase
{
    QByteArray content;
    const char *campaign; // nullptr: no campaign
};

// The 64 and 65 character rows fix the longest accepted length. Whitespace around the identifier
// is trimmed, but whitespace inside it, as in "one\ntwo", rejects the whole content instead of
// giving "one".
const FileCase fileCases[] = {
    {"summer\n", "summer"},
    {"  spring-2014_v1.2 \r\n\t", "spring-2014_v1.2"},
    {QByteArray(64, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    // Anything but a plain identifier would end up in every link to the site.
    {"", nullptr},
    {" \n", nullptr},
    {QByteArray(65, 'x'), nullptr},
    {"a&b=c", nullptr},
    {"summer sale", nullptr},
    {"caf\xc3\xa9", nullptr},
    {"\xff\xfe", nullptr},
    {"one\ntwo", nullptr},
};

} // namespace

TEST_F(BROrvaneCampaignManagerTest, theFileGivesAPlainIdentifierOrNone)
{
    for (const FileCase &file : fileCases) {
        auto manager = managerWithFile(file.content);
        const QString expected = file.campaign ? QString::fromLatin1(file.campaign) : QString();
        EXPECT_EQ(manager->campaignFromFile(), expected) << file.content.toStdString();
        // QString compares a null and an empty string as equal, so the line above cannot tell them
        // apart and null is checked here on its own. Nothing is saved in the defaults, so
        // campaignString can only come from the file.
        EXPECT_EQ(manager->campaignString().isNull(), !file.campaign) << file.content.toStdString();
        EXPECT_EQ(manager->campaignParameter(), file.campaign ? QStringLiteral("&ovc=") + expected : QString())
            << file.content.toStdString();
    }
}

TEST_F(BROrvaneCampaignManagerTest, theFileWinsOverTheSavedCampaign)
{
    m_defaults.setString(campaignKey, QStringLiteral("winter"));
    EXPECT_EQ(managerWithFile("summer\n")->campaignString(), QStringLiteral("summer"));
    EXPECT_EQ(managerWithoutFile()->campaignString(), QStringLiteral("winter"));
    // An unusable file counts as no file.
    EXPECT_EQ(managerWithFile("a&b")->campaignString(), QStringLiteral("winter"));
}

TEST_F(BROrvaneCampaignManagerTest, anUnsafeSavedCampaignIsIgnored)
{
    // Taken over unchecked, this value would give "&ovc=x&evil=1", which is two parameters instead
    // of one.
    m_defaults.setString(campaignKey, QStringLiteral("x&evil=1"));
    auto manager = managerWithoutFile();
    EXPECT_TRUE(manager->campaignString().isNull());
    EXPECT_EQ(manager->campaignParameter(), QString());
}

TEST_F(BROrvaneCampaignManagerTest, theFileIsReadOnce)
{
    auto manager = managerWithFile("summer");
    EXPECT_EQ(manager->campaignFromFile(), QStringLiteral("summer"));
    // Overwrites the very path the manager was given, so a second read would give "autumn".
    m_tree.write(QStringLiteral("campaign"), "autumn");
    EXPECT_EQ(manager->campaignFromFile(), QStringLiteral("summer"));
}

TEST_F(BROrvaneCampaignManagerTest, aMissingCampaignIsLookedUpAgain)
{
    auto manager = managerWithoutFile();
    EXPECT_TRUE(manager->campaignString().isNull());
    // A lookup that finds nothing must not be remembered, or a campaign saved later would stay
    // hidden from this manager.
    m_defaults.setString(campaignKey, QStringLiteral("winter"));
    EXPECT_EQ(manager->campaignString(), QStringLiteral("winter"));
}

TEST_F(BROrvaneCampaignManagerTest, savingWritesTheCampaignToDisk)
{
    managerWithFile("summer\n")->saveCampaign();
    // A second store over the same plist sees what reached the disk, not what m_defaults holds in
    // memory.
    DQUserDefaults reread(m_defaultsPath);
    EXPECT_EQ(reread.stringForKey(campaignKey), QStringLiteral("summer"));
}

TEST_F(BROrvaneCampaignManagerTest, withoutCampaignNothingIsSaved)
{
    auto manager = managerWithoutFile();
    manager->saveCampaign();
    EXPECT_FALSE(m_defaults.hasPersistentValue(campaignKey));
    EXPECT_EQ(manager->campaignParameter(), QString());
}

TEST(BROrvaneCampaignManagerBundle, theCampaignFileIsBundled)
{
    EXPECT_FALSE(DQBundle::pathForResource(QStringLiteral("campaign"), QString()).isEmpty());
}
