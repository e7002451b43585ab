#pragma once

#include "engine/DQDuplicatesController.h"
#include "engine/DQGroup.h"
#include "engine/DQScanTestSupport.h"
#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

// Stores from real scans of small trees, and the settings of one test, for the results models.
namespace dqresultstest {

// Writes the copies of one group. Each copy's folder also gets a file of its own, of a size no other
// file has: two folders holding nothing but one copy each would be found as a folder group instead.
class TreeWriter
{
public:
    explicit TreeWriter(dqtest::TempTree &tree) : m_tree(tree) {}

    void copies(const QStringList &relativePaths, qsizetype size)
    {
        ++m_contents;
        QByteArray content(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char((i * 31 + m_contents * 7) % 251);
        for (const QString &relative : relativePaths) {
            m_tree.write(relative, content);
            const QString folder = QFileInfo(relative).path();
            ++m_own;
            m_tree.write(folder + QStringLiteral("/own-%1").arg(m_own), QByteArray(100000 + m_own, 'u'));
        }
    }

private:
    dqtest::TempTree &m_tree;
    int m_contents = 0;
    int m_own = 0;
};

// Four groups whose keys are all different, so each order is known exactly (titles and folders
// differ in case, which plain text order would get wrong):
//   group   members  bytes on disk   folder   category
//   apple   2        2 x 9000        gamma    document
//   Banana  3        3 x 1000        alpha    picture
//   cherry  4        4 x 5000        Beta     music
//   blob    5        5 x 20000       delta    other (the largest category)
inline void writeSortTree(dqtest::TempTree &tree)
{
    TreeWriter writer(tree);
    writer.copies({"root/gamma/1/apple.txt", "root/gamma/2/apple.txt"}, 9000);
    writer.copies({"root/alpha/1/Banana.jpg", "root/alpha/2/Banana.jpg", "root/alpha/3/Banana.jpg"}, 1000);
    writer.copies(
        {"root/Beta/1/cherry.mp3", "root/Beta/2/cherry.mp3", "root/Beta/3/cherry.mp3", "root/Beta/4/cherry.mp3"}, 5000);
    writer.copies({"root/delta/1/blob.qqq", "root/delta/2/blob.qqq", "root/delta/3/blob.qqq", "root/delta/4/blob.qqq",
                   "root/delta/5/blob.qqq"},
                  20000);
}

// Groups whose titles or folders hold the characters a predicate text would trip over:
//   item1 in "pct%dir", "50%"; item2 in "quote's", "it's"; item3 in "back\slash", "a\b".
inline void writeSearchTree(dqtest::TempTree &tree)
{
    TreeWriter writer(tree);
    writer.copies({"root/pct%dir/item1.dat", "root/plain1/item1.dat"}, 300);
    writer.copies({"root/t1/50%.dat", "root/t2/50%.dat"}, 310);
    writer.copies({"root/quote's/item2.dat", "root/plain2/item2.dat"}, 320);
    writer.copies({"root/t3/it's.dat", "root/t4/it's.dat"}, 330);
    writer.copies({"root/back\\slash/item3.dat", "root/plain3/item3.dat"}, 340);
    writer.copies({"root/t5/a\\b.dat", "root/t6/a\\b.dat"}, 350);
}

// Settings of the test's own, in a private defaults file.
struct PrivateSettings
{
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    std::unique_ptr<BRABTester> tester = BRABTester::createForTesting(defaults);
    std::unique_ptr<BROrvaneCampaignManager> campaigns =
        BROrvaneCampaignManager::createForTesting(defaults, tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> preferences = DQPreferences::createForTesting(defaults, *tester, *campaigns);

    // A second settings object over the same file, as the next launch would read it.
    std::unique_ptr<DQPreferences> reread() { return DQPreferences::createForTesting(defaults, *tester, *campaigns); }
};

inline std::shared_ptr<DQDuplicatesController> scannedTree(dqtest::TempTree &tree)
{
    DQLog::setSinkForTesting([](const QString &) {});
    const auto store = dqscantest::scanned({tree.filePath(QStringLiteral("root"))});
    DQLog::setSinkForTesting(nullptr);
    return store;
}

// A store from a scan of one of the trees above, with settings of the test's own.
class ScannedTreeTest : public ::testing::Test
{
protected:
    // For SetUp, inside ASSERT_NO_FATAL_FAILURE.
    void scan(void (*writeTree)(dqtest::TempTree &), qsizetype groups)
    {
        writeTree(m_tree);
        m_store = scannedTree(m_tree);
        ASSERT_TRUE(m_store);
        ASSERT_EQ(m_store->allDuplicatesGroups().size(), groups);
    }

    std::shared_ptr<DQGroup> groupNamed(const QString &name) const
    {
        for (const std::shared_ptr<DQGroup> &group : m_store->allDuplicatesGroups()) {
            if (group->name() == name)
                return group;
        }
        ADD_FAILURE() << "no group " << qPrintable(name);
        return nullptr;
    }

    dqtest::TempTree m_tree;
    std::shared_ptr<DQDuplicatesController> m_store;
    PrivateSettings m_settings;
};

// The display text of every row of a one-column model.
inline QStringList rowTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

} // namespace dqresultstest
