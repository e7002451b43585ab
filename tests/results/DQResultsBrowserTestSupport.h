#pragma once

#include "DQResultsModelsTestSupport.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "results/DQMenuTableView.h"
#include "results/DQResultsViewController.h"
#include "selection/DQSelectingController.h"

#include <QItemSelectionModel>
#include <QList>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>

#include <memory>

// The results browser over a store from a real scan, in a window of 1100 x 600 points.
namespace dqbrowsertest {

// Collects the analytics events sent while it lives.
class AnalyticsRecorder : public DQAnalyticsSink
{
public:
    AnalyticsRecorder() { DQAnalyticsEvents::setSink(this); }
    ~AnalyticsRecorder() override { DQAnalyticsEvents::setSink(nullptr); }
    void trackEventWithParameters(const QVariantMap &parameters) override { events.append(parameters); }

    QList<QVariantMap> events;
};

// Many small groups of two to four copies, of seven kinds, in folders shared between groups. Each
// folder also holds a file of its own, so that no two folders hold the same files and the scan
// finds no folder groups.
inline void writeManyGroupsTree(dqtest::TempTree &tree, int groups)
{
    for (int set = 0; set < 11; ++set) {
        for (int part = 0; part < 4; ++part)
            tree.write(QStringLiteral("root/set %1/part %2/own").arg(set).arg(part),
                       QByteArray(70001 + set * 4 + part, 'o'));
    }
    static const char *const extensions[] = {"jpg", "mp3", "txt", "pdf", "mov", "zip", "qqq"};
    for (int group = 0; group < groups; ++group) {
        // Above the size from which the scan examines every group, not only the largest.
        QByteArray content(50001 + group * 3, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 17 + group * 5) % 253);
        const int copies = 2 + group % 3;
        const QString name = QStringLiteral("item %1.%2")
                                 .arg(group, 3, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(extensions[group % 7]));
        for (int copy = 0; copy < copies; ++copy) {
            tree.write(QStringLiteral("root/set %1/part %2/%3").arg((group + copy) % 11).arg(copy).arg(name), content);
        }
    }
}

inline void writeManyGroupsTree(dqtest::TempTree &tree)
{
    writeManyGroupsTree(tree, 300);
}

class BrowserTest : public dqresultstest::ScannedTreeTest
{
protected:
    // For SetUp or a test's start, inside ASSERT_NO_FATAL_FAILURE.
    void open(void (*writeTree)(dqtest::TempTree &), qsizetype groups)
    {
        ASSERT_NO_FATAL_FAILURE(scan(writeTree, groups));
        openOverStore();
    }

    void openOverStore()
    {
        m_selecting = std::make_shared<DQSelectingController>();
        m_controller = std::make_unique<DQResultsViewController>(m_store, m_selecting, *m_settings.preferences);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_controller->view());
        m_window.resize(1100, 600);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_controller->focusCategories();
    }

    DQMenuTableView *categories() const { return m_controller->metaGroupsTableView(); }
    DQMenuTableView *groups() const { return m_controller->groupsTableView(); }
    DQMenuTableView *files() const { return m_controller->filesTableView(); }

    static QList<int> selectedRows(const QAbstractItemView *table)
    {
        QList<int> rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static void selectRows(QAbstractItemView *table, const QList<int> &rows)
    {
        QItemSelection selection;
        for (const int row : rows)
            selection.select(table->model()->index(row, 0), table->model()->index(row, 0));
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QWidget m_window;
    std::shared_ptr<DQSelectingController> m_selecting;
    std::unique_ptr<DQResultsViewController> m_controller;
};

} // namespace dqbrowsertest
