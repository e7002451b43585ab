#pragma once

#include <QWidget>

class DQDiagramArea;
class DQManualSelectionButton;
class DQMenuTableView;
class DQPlaceholderView;
class DQPreviewBGView;
class DQPreviewView;
class DQPreviewWidget;
class DQSortButton;
class DQSplitView;
class DQSplitter;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The results browser's widgets and their layout: on the left the categories column (the diagram
// toggle, the diagram's area and the categories table); then the group splitter with the groups
// pane (its sort button over the groups table) and the files side (the folders' title, the files
// splitter with the preview pane over the files header strip and table, and the selection buttons
// for the selected groups). The controller fills and drives them. Main thread only.
class DQResultsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCategoriesColumnWidth = 230;
    static constexpr int kFilesHeaderHeight = 6;
    static constexpr int kSelectionSegments = 4;

    explicit DQResultsView(QWidget *parent = nullptr);

    DQMenuTableView *metaGroupsTableView() const { return m_metaGroupsTableView; }
    DQMenuTableView *groupsTableView() const { return m_groupsTableView; }
    DQMenuTableView *filesTableView() const { return m_filesTableView; }
    DQDiagramArea *diagramArea() const { return m_diagramArea; }
    QWidget *pieChart() const { return m_pieChart; }
    QToolButton *toggleDiagramButton() const { return m_toggleDiagramButton; }
    DQSortButton *sortButton() const { return m_sortButton; }
    QLabel *folderNameField() const { return m_folderNameField; }
    DQSplitter *groupSplitView() const { return m_groupSplitView; }
    DQSplitView *filesTableSplitView() const { return m_filesTableSplitView; }
    DQPlaceholderView *placeholderView() const { return m_placeholderView; }
    DQPreviewBGView *previewBGView() const { return m_previewBGView; }
    DQPreviewView *previewView() const { return m_previewView; }
    DQPreviewWidget *previewWidget() const { return m_previewWidget; }
    // Shows one of the three: the placeholder, the background's picture, or the preview.
    QStackedWidget *previewPane() const { return m_previewStack; }
    QWidget *filesTableHeader() const { return m_filesTableHeader; }
    // The folder-level selection control's segments, 0 auto to 3 keep any one.
    DQManualSelectionButton *selectionSegment(int segment) const;
    QPushButton *deselectButton() const { return m_deselectButton; }

private:
    QWidget *makeCategoriesColumn();
    QWidget *makeGroupsPane();
    QWidget *makeFilesSide();

    DQMenuTableView *m_metaGroupsTableView = nullptr;
    DQMenuTableView *m_groupsTableView = nullptr;
    DQMenuTableView *m_filesTableView = nullptr;
    DQDiagramArea *m_diagramArea = nullptr;
    QWidget *m_pieChart = nullptr;
    QToolButton *m_toggleDiagramButton = nullptr;
    DQSortButton *m_sortButton = nullptr;
    QLabel *m_folderNameField = nullptr;
    DQSplitter *m_groupSplitView = nullptr;
    DQSplitView *m_filesTableSplitView = nullptr;
    QStackedWidget *m_previewStack = nullptr;
    DQPlaceholderView *m_placeholderView = nullptr;
    DQPreviewBGView *m_previewBGView = nullptr;
    DQPreviewView *m_previewView = nullptr;
    DQPreviewWidget *m_previewWidget = nullptr;
    QWidget *m_filesTableHeader = nullptr;
    DQManualSelectionButton *m_segments[kSelectionSegments] = {};
    QPushButton *m_deselectButton = nullptr;
};
