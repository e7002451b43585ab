/*
 * Tests the two-way link that DQPieChartBinding::bind makes between the categories model, a
 * selection model and the diagram. Rows and diagram entries share one index, with the total at 0,
 * so a selected row lights the wedge of the same number and a click on a wedge selects that row.
 * The last test changes the store's filter, which resets the model, and checks that diagram and
 * selection both follow.
 */
#include "results/DQPieChartBinding.h"

#include "DQPieChartTestSupport.h"
#include "engine/DQDuplicatesController.h"
#include "engine/DQMetaGroup.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQResultsModelsTestSupport.h"
#include "scan-window/DQTextLayer.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace dqresultstest;

namespace {

// The diagram bound to the categories of a scanned tree and a selection over them, as the
// categories table holds it.
class PieChartBindingTest : public ScannedTreeTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(scan(writeSortTree, 4));
        m_model = std::make_unique<DQMetaGroupsModel>(m_store);
        m_selection = std::make_unique<QItemSelectionModel>(m_model.get());
        m_view.resize(200, 250);
        DQPieChartBinding::bind(&m_view, m_model.get(), m_selection.get());
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : m_selection->selectedRows())
            rows.append(index.row());
        return rows;
    }
    void selectRow(int row)
    {
        // The Rows flag matters for selectedRows() above, which leaves out a row unless its
        // columns are all selected.
        m_selection->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Members are destroyed in reverse order: first the diagram, then the selection, then the
    // model. Neither the diagram nor the selection outlives the model it refers to.
    std::unique_ptr<DQMetaGroupsModel> m_model;
    std::unique_ptr<QItemSelectionModel> m_selection;
    DQPieChartView m_view;
};

} // namespace

TEST_F(PieChartBindingTest, categoriesComeInTableOrder)
{
    const QList<DQPieChartView::Category> shown = m_view.metaGroups();
    ASSERT_EQ(shown.size(), m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const std::shared_ptr<DQMetaGroup> category = m_model->metaGroupAt(row);
        EXPECT_EQ(shown[row].groupID, category->groupID());
        EXPECT_EQ(shown[row].name, category->name());
        EXPECT_EQ(shown[row].size, category->size());
        EXPECT_EQ(shown[row].filesCount, category->filesCount());
        const DQColor color = category->color();
        EXPECT_EQ(shown[row].color, QColor(color.red, color.green, color.blue)) << row;
    }
}

TEST_F(PieChartBindingTest, tableSelectionLightsItsWedge)
{
    selectRow(2);
    EXPECT_EQ(m_view.listSelection(), 2);
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(2), DQPieChartView::kEmphasisedOpacity);
    EXPECT_EQ(m_view.nameText(), m_model->metaGroupAt(2)->name());
    // With nothing selected the wedge has to fall back to normal, not stay lit.
    m_selection->clearSelection();
    EXPECT_DOUBLE_EQ(m_view.wedgeOpacity(2), DQPieChartView::kNormalOpacity);
}

TEST_F(PieChartBindingTest, clickSelectsTheTableRow)
{
    dqpiecharttest::click(m_view, dqpiecharttest::inWedge(m_view, 3), dqpiecharttest::inWedge(m_view, 3));
    EXPECT_EQ(selectedRows(), QList<int>({3}));
    // select() leaves the current index alone, so this shows that a click moves the current index
    // too.
    EXPECT_EQ(m_selection->currentIndex().row(), 3);
    EXPECT_EQ(m_view.listSelection(), 3);

    // The centre is the disc, which stands for all files and so for row 0.
    dqpiecharttest::click(m_view, m_view.chartCenter(), m_view.chartCenter());
    EXPECT_EQ(selectedRows(), QList<int>({0}));

    // Pressed on wedge 1 and let go on wedge 2: neither is selected, and row 0 stays from the step
    // before.
    dqpiecharttest::click(m_view, dqpiecharttest::inWedge(m_view, 1), dqpiecharttest::inWedge(m_view, 2));
    EXPECT_EQ(selectedRows(), QList<int>({0})) << "released on another wedge";
}

TEST_F(PieChartBindingTest, shorterListAfterAResetKeepsTheTextsShown)
{
    // Row 4 is the last of the five rows of the full tree. The filter leaves two, so the old index
    // points past the new list.
    selectRow(4);
    m_store->setFilter({DQMemberFilter::Title, QStringLiteral("blob")});
    ASSERT_LT(m_model->rowCount(), 5);
    EXPECT_EQ(m_view.metaGroups().size(), m_model->rowCount());
    EXPECT_EQ(m_view.listSelection(), 0) << "the reset dropped the selection";
    for (const DQTextLayer *layer : {m_view.nameLayer(), m_view.sizeLayer()})
        EXPECT_DOUBLE_EQ(layer->opacity(), 1);
    EXPECT_EQ(m_view.nameText(), QStringLiteral("All Files"));
}
