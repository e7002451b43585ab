#include "results/DQFilesModel.h"

#include "engine/DQFile.h"
#include "engine/DQNodeType.h"
#include "results/DQResultsModelsTestSupport.h"
#include "selection/DQSelectingController.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dqresultstest;

namespace {

class DQFilesModelTest : public ScannedTreeTest
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(scan(writeSortTree, 4)); }

    // Each row as "group:" for a grouping row, else the member's path below the tree's root.
    QStringList rowsOf(const DQFilesModel &model) const
    {
        const QString root = m_tree.filePath("root") + QLatin1Char('/');
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.isGroupingRow(row))
                rows.append(model.groupAt(row)->name() + QLatin1Char(':'));
            else
                rows.append(model.fileAt(row)->path().mid(root.size()));
        }
        return rows;
    }
};

} // namespace

TEST_F(DQFilesModelTest, severalGroupsComeAsGroupingRowsEachFollowedByItsMembers)
{
    DQFilesModel model(m_store);
    const std::shared_ptr<DQGroup> apple = groupNamed("apple");
    const std::shared_ptr<DQGroup> banana = groupNamed("Banana");

    model.setGroups({banana, apple});
    EXPECT_EQ(rowsOf(model), QStringList({"Banana:", "alpha/1/Banana.jpg", "alpha/2/Banana.jpg", "alpha/3/Banana.jpg",
                                          "apple:", "gamma/1/apple.txt", "gamma/2/apple.txt"}));
    EXPECT_TRUE(model.showsGroupingRows());
    EXPECT_TRUE(model.index(0, 0).data(DQFilesModel::GroupingRowRole).toBool());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
    EXPECT_TRUE(model.flags(model.index(1, 0)).testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(model.groupAt(1), banana);
    EXPECT_EQ(model.index(4, 0).data().toString(), "apple");
    EXPECT_EQ(model.index(5, 0).data().toString(), "apple");
    EXPECT_EQ(model.index(4, 0).data(DQFilesModel::ChildrenCountRole).toULongLong(), 2u);

    model.setGroups({apple});
    EXPECT_FALSE(model.showsGroupingRows());
    EXPECT_EQ(rowsOf(model), QStringList({"gamma/1/apple.txt", "gamma/2/apple.txt"}));

    model.setGroups({});
    EXPECT_EQ(model.rowCount(), 0);
}

// Forbidden members first, then those inside a library, then the plain copies by path whatever
// the case of their folders (plain text order would put "B" and "D" before "a" and "c").
TEST_F(DQFilesModelTest, membersComeForbiddenFirstThenLibraryThenByPathIgnoringCase)
{
    const std::shared_ptr<DQGroup> cherry = groupNamed("cherry");
    const QString root = m_tree.filePath("root") + QLatin1Char('/');
    const QStringList folders = {"D", "c", "B", "a", "E"};
    const DQNode::Children members = cherry->childrenSnapshot();
    ASSERT_EQ(members.size(), 4u);
    // Give the members paths of mixed case; the model reads them, the disk is beside the point here.
    for (size_t i = 0; i < members.size(); ++i)
        members[i]->setPath(root + folders[qsizetype(i)] + QStringLiteral("/cherry.mp3"));
    auto library = DQFile::create(root + "Library", "Library", 0);
    library->setType(DQNodeTypeCurrentIPhotoLibrary);
    members[0]->setRootFolder(library);   // "D"
    members[1]->setRemoveForbidden(true); // "c"
    // The group keeps its members' order from the scan; changes behind its back are announced.
    cherry->memberChanged();

    DQFilesModel model(m_store);
    model.setGroups({cherry});
    EXPECT_EQ(rowsOf(model), QStringList({"c/cherry.mp3", "D/cherry.mp3", "a/cherry.mp3", "B/cherry.mp3"}));
    EXPECT_TRUE(model.index(0, 0).data(DQFilesModel::RemoveForbiddenRole).toBool());
}

TEST_F(DQFilesModelTest, keysFindTheirRowsAfterFilesLeaveTheStore)
{
    DQFilesModel model(m_store);
    const std::shared_ptr<DQGroup> apple = groupNamed("apple");
    const std::shared_ptr<DQGroup> banana = groupNamed("Banana");
    model.setGroups({apple, banana});
    const std::shared_ptr<DQFile> removed = model.fileAt(4);
    const std::shared_ptr<DQFile> kept = model.fileAt(model.rowCount() - 1);
    ASSERT_EQ(model.rowOfKey(kept.get()), 6);
    ASSERT_EQ(model.rowOfKey(banana.get()), 3);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Apple is left single and goes; Banana loses one member.
    m_store->removeFiles({apple->childrenSnapshot().front(), removed});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.groups(), DQFilesModel::Groups({banana}));
    EXPECT_EQ(rowsOf(model), QStringList({"alpha/2/Banana.jpg", "alpha/3/Banana.jpg"}));
    EXPECT_EQ(model.rowOfKey(kept.get()), 1);
    EXPECT_EQ(model.keyAt(1), kept);
    EXPECT_EQ(model.rowOfKey(apple.get()), -1);
    EXPECT_EQ(model.rowOfKey(removed.get()), -1);
}

TEST_F(DQFilesModelTest, aMarkPublishedByTheSelectingControllerChangesTheGroupsRows)
{
    DQFilesModel model(m_store);
    const std::shared_ptr<DQGroup> apple = groupNamed("apple");
    const std::shared_ptr<DQGroup> banana = groupNamed("Banana");
    model.setGroups({apple, banana});
    // The view has shown the rows.
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::CheckStateRole);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    DQSelectingController controller;
    const std::shared_ptr<DQFile> marked = model.fileAt(5);
    controller.selectItem(marked, banana, false);

    ASSERT_TRUE(dqtest::spinUntil([&] { return changes.count() > 0; }));
    ASSERT_EQ(changes.count(), 1);
    // Banana's grouping row and its three members.
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), 6);
    EXPECT_EQ(model.index(5, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.index(4, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(model.index(3, 0).data(DQFilesModel::FilesToRemoveCountRole).toLongLong(), 1);
}
