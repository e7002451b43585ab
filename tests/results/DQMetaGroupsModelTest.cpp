/*
 * Checks the row order of DQMetaGroupsModel and how it follows the filter of the store it was
 * built on. The fixture scans a sample tree, a test puts a model over the resulting m_store, and
 * idsOf turns the rows into a list of group ids that can be compared in one step. Filters are set
 * on the store, never on the model, so the rebuilt rows show that the model listens to it.
 */
#include "results/DQMetaGroupsModel.h"

#include "engine/DQMetaGroup.h"
#include "engine/DQMetaGroupID.h"
#include "results/DQResultsModelsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dqresultstest;

namespace {

QList<int> idsOf(const DQMetaGroupsModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.groupIDAt(row));
    return ids;
}

class DQMetaGroupsModelTest : public ScannedTreeTest
{
protected:
    // A fatal failure inside scan would return from scan alone; the macro ends SetUp as well, and
    // the test body is then skipped.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(scan(writeSortTree, 4)); }
};

} // namespace

TEST_F(DQMetaGroupsModelTest, allFilesComeFirstAndOtherLastWhateverTheirSizes)
{
    const DQMetaGroupsModel model(m_store);

    // The tree's "other" category is the largest after the total, where a size order would put it.
    EXPECT_EQ(idsOf(model), QList<int>({DQMetaGroupIDAllFiles, DQMetaGroupIDMusic, DQMetaGroupIDDocuments,
                                        DQMetaGroupIDPictures, DQMetaGroupIDOther}));
    const quint64 otherSize = model.metaGroupAt(model.rowCount() - 1)->size();
    EXPECT_GT(otherSize, model.metaGroupAt(1)->size());
    EXPECT_EQ(model.index(0, 0).data(DQMetaGroupsModel::SizeRole).toULongLong(), m_store->size());
    EXPECT_EQ(model.index(0, 0).data(DQMetaGroupsModel::CountRole).toULongLong(), 4u);
}

// With a single category left the total ties with it by every count; the total still leads.
TEST_F(DQMetaGroupsModelTest, aSearchRebuildsTheCategoriesAndTheirIdsFindTheirRowsAgain)
{
    DQMetaGroupsModel model(m_store);
    const int musicRow = model.rowOfGroupID(DQMetaGroupIDMusic);
    ASSERT_EQ(model.groupIDAt(musicRow), DQMetaGroupIDMusic);
    // Created after the model, so it counts just the resets that the filter causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    m_store->setFilter({DQMemberFilter::Title, QStringLiteral("blob")});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(idsOf(model), QList<int>({DQMetaGroupIDAllFiles, DQMetaGroupIDOther}));
    EXPECT_EQ(model.metaGroupAt(0)->size(), model.metaGroupAt(1)->size());
    // A category without matches loses its row, and the lookup gives -1 instead of the old row.
    EXPECT_EQ(model.rowOfGroupID(DQMetaGroupIDMusic), -1);

    m_store->setFilter({DQMemberFilter::Title, QStringLiteral("cherry")});
    EXPECT_EQ(idsOf(model), QList<int>({DQMetaGroupIDAllFiles, DQMetaGroupIDMusic}));
    EXPECT_EQ(model.rowOfGroupID(DQMetaGroupIDMusic), 1);
}
