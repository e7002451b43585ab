/*
 * Checks that a controller carries a selection across a model reset by key and not by row number.
 * A string list serves as the model, with the text of a row as its key, and the controller gets
 * the selection model and two functions that turn a row into a key and a key into a row. The reset
 * itself empties the selection model, so whatever is selected afterwards was put back by the
 * controller.
 */
#include "results/DQArrayController.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

// A list whose rows are rebuilt by a reset, keyed by their text.
class ArrayControllerTest : public ::testing::Test
{
protected:
    // Both functions read the model when they are called, so after a reset they see the new rows.
    // indexOf() gives -1 for a key that is no longer listed.
    ArrayControllerTest()
        : m_model(QStringList{"a", "b", "c", "d"})
        , m_selection(&m_model)
        , m_controller(
              &m_selection, [this](int row) { return QVariant(m_model.stringList().value(row)); },
              [this](const QVariant &key) { return int(m_model.stringList().indexOf(key.toString())); })
    {}

    void select(const QList<int> &rows)
    {
        QItemSelection selection;
        for (const int row : rows)
            selection.select(m_model.index(row), m_model.index(row));
        m_selection.select(selection, QItemSelectionModel::ClearAndSelect);
    }

    QStringList selectedTexts() const
    {
        QStringList texts;
        for (const QVariant &key : m_controller.selectedKeys())
            texts.append(key.toString());
        return texts;
    }

    // The order matters: members are built from top to bottom and destroyed in reverse, and each
    // of these uses the one before it.
    QStringListModel m_model;
    QItemSelectionModel m_selection;
    DQArrayController m_controller;
};

TEST_F(ArrayControllerTest, KeepsTheSelectedKeysThatAreStillListed)
{
    const struct
    {
        QList<int> selected;
        QStringList rebuilt;
        QStringList kept;
    } cases[] = {
        {{1}, {"d", "c", "b", "a"}, {"b"}},    // moved
        {{0, 2}, {"c", "x", "a"}, {"c", "a"}}, // several, in the new order
        {{1, 3}, {"a", "d"}, {"d"}},           // one gone
        {{1}, {"a", "c"}, {}},                 // all gone: nothing selected
        {{}, {"b", "a"}, {}},                  // none before
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rebuilt.join(QLatin1Char(',')).toStdString());
        // Restores the same four rows for each case. The signal is connected after this reset, so
        // only the reset under test is counted.
        m_model.setStringList({"a", "b", "c", "d"});
        select(c.selected);
        int restored = 0;
        const auto connection =
            QObject::connect(&m_controller, &DQArrayController::selectionRestored, [&restored] { ++restored; });
        m_model.setStringList(c.rebuilt);
        QObject::disconnect(connection);
        EXPECT_EQ(selectedTexts(), c.kept);
        // The signal comes once for each reset, even when no key survives or nothing was selected.
        EXPECT_EQ(restored, 1);
    }
}

TEST_F(ArrayControllerTest, KeepsTheCurrentRow)
{
    // Row 2 is "c", which stands at row 0 in the rebuilt list.
    m_selection.setCurrentIndex(m_model.index(2), QItemSelectionModel::ClearAndSelect);
    m_model.setStringList({"c", "a"});
    EXPECT_EQ(m_selection.currentIndex().row(), 0);
    EXPECT_EQ(selectedTexts(), QStringList{"c"});
}

TEST_F(ArrayControllerTest, SelectsByKey)
{
    // The unlisted key is passed over, and the selected keys are read back in row order, not in
    // the order given here.
    m_controller.setSelectedKeys({QStringLiteral("d"), QStringLiteral("nowhere"), QStringLiteral("a")});
    EXPECT_EQ(selectedTexts(), (QStringList{"a", "d"}));
}

} // namespace
