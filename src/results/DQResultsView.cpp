/*
 * Builds the results browser's widget tree once, in the constructor, and keeps pointers to the
 * parts that the accessors hand out. The three make functions each return a finished column or
 * pane, which the constructor places from left to right. They share the helpers for margin-free
 * columns, title bars and frameless tables. No signals are connected and no models are set here,
 * and the only texts filled in are those of the selection and deselect buttons.
 */
#include "results/DQResultsView.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQPreviewWidget.h"
#include "results/DQDiagramArea.h"
#include "results/DQManualSelectionButton.h"
#include "results/DQMenuTableView.h"
#include "results/DQPieChartButtonCell.h"
#include "results/DQPlaceholderView.h"
#include "results/DQPreviewBGView.h"
#include "results/DQPreviewView.h"
#include "results/DQSortButton.h"
#include "results/DQSplitView.h"
#include "results/DQSplitter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString buttonText(const char *key)
{
    // The key is looked up in the "Buttons" string table.
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

// Gives the widget a vertical layout without margins or gaps, so stacked bars and tables touch
// each other and the edges.
QVBoxLayout *tightColumn(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A strip above a table, holding its title and controls.
QHBoxLayout *barOf(QWidget *bar, int height)
{
    bar->setFixedHeight(height);
    // A plain QWidget does not paint its palette's Window colour unless it fills its own
    // background, so the colour set below depends on this.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.93, 0.93, 0.93));
    bar->setPalette(palette);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    return layout;
}

void makePlain(QFrame *frame)
{
    frame->setFrameShape(QFrame::NoFrame);
}
} // namespace

DQResultsView::DQResultsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeCategoriesColumn());
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("color: #c8c8c8"));
    layout->addWidget(separator);

    m_groupSplitView = new DQSplitter(Qt::Horizontal, this);
    m_groupSplitView->setObjectName(QStringLiteral("groupSplitView"));
    m_groupSplitView->addWidget(makeGroupsPane());
    m_groupSplitView->addWidget(makeFilesSide());
    // Starting sizes for the groups pane and the files side, in that order, a ratio of 3 to 7.
    m_groupSplitView->setSizes({300, 700});
    // The splitter takes the width that the fixed column and the separator leave: at 1231 pixels
    // that is 1231 - 230 - 1 = 1000.
    layout->addWidget(m_groupSplitView, 1);
}

// Stacks the toggle's bar, the diagram area and the categories table; the table has the stretch,
// so it takes up the remaining height.
QWidget *DQResultsView::makeCategoriesColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("categoriesColumn"));
    column->setFixedWidth(kCategoriesColumnWidth);
    QVBoxLayout *layout = tightColumn(column);

    auto *bar = new QWidget(column);
    QHBoxLayout *barLayout = barOf(bar, 28);
    m_toggleDiagramButton = new DQPieChartButtonCell(bar);
    m_toggleDiagramButton->setObjectName(QStringLiteral("toggleDiagramButton"));
    // The stretch comes before the button and so pushes it to the right end of the bar.
    barLayout->addStretch(1);
    barLayout->addWidget(m_toggleDiagramButton);
    layout->addWidget(bar);

    m_diagramArea = new DQDiagramArea(column);
    // The category diagram comes later; until then its place is kept by an empty panel.
    m_pieChart = new QWidget;
    m_pieChart->setObjectName(QStringLiteral("pieChart"));
    m_pieChart->setAutoFillBackground(true);
    QPalette palette = m_pieChart->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.97, 0.97, 0.97));
    m_pieChart->setPalette(palette);
    m_diagramArea->setDiagram(m_pieChart);
    layout->addWidget(m_diagramArea);

    m_metaGroupsTableView = new DQMenuTableView(QStringLiteral("catsTable"), column);
    makePlain(m_metaGroupsTableView);
    layout->addWidget(m_metaGroupsTableView, 1);
    return column;
}

// Puts the sort button's bar above the groups table. Here the stretch follows the button, which
// keeps it at the left end.
QWidget *DQResultsView::makeGroupsPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("groupsPane"));
    QVBoxLayout *layout = tightColumn(pane);
    auto *bar = new QWidget(pane);
    QHBoxLayout *barLayout = barOf(bar, 28);
    m_sortButton = new DQSortButton(bar);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    barLayout->addWidget(m_sortButton);
    barLayout->addStretch(1);
    layout->addWidget(bar);
    m_groupsTableView = new DQMenuTableView(QStringLiteral("groupsTable"), pane);
    makePlain(m_groupsTableView);
    layout->addWidget(m_groupsTableView, 1);
    return pane;
}

// Stacks the title bar, the vertical splitter and the selection bar. Both bars have fixed heights,
// so height changes go to the splitter.
QWidget *DQResultsView::makeFilesSide()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("filesSide"));
    QVBoxLayout *layout = tightColumn(side);

    auto *titleBar = new QWidget(side);
    QHBoxLayout *titleLayout = barOf(titleBar, 28);
    m_folderNameField = new QLabel(titleBar);
    m_folderNameField->setObjectName(QStringLiteral("folderNameField"));
    // QLabel otherwise guesses the format, and a folder name that looks like markup would be
    // rendered instead of shown literally.
    m_folderNameField->setTextFormat(Qt::PlainText);
    QFont bold = m_folderNameField->font();
    bold.setBold(true);
    m_folderNameField->setFont(bold);
    titleLayout->addWidget(m_folderNameField, 1);
    layout->addWidget(titleBar);

    m_filesTableSplitView = new DQSplitView(Qt::Vertical, side);
    m_filesTableSplitView->setObjectName(QStringLiteral("filesTableSplitView"));
    // The preview pane: "no file selected", the eggs of the selected groups (or a broken file), or
    // the selected file's preview, one at a time.
    m_previewStack = new QStackedWidget;
    m_previewStack->setObjectName(QStringLiteral("previewPane"));
    m_placeholderView = new DQPlaceholderView;
    m_placeholderView->setObjectName(QStringLiteral("placeholderView"));
    m_previewBGView = new DQPreviewBGView;
    m_previewBGView->setObjectName(QStringLiteral("previewBGView"));
    m_previewView = new DQPreviewView;
    m_previewView->setObjectName(QStringLiteral("previewView"));
    m_previewWidget = new DQPreviewWidget;
    m_previewView->setContent(m_previewWidget);
    // The stack makes its first page the current one, so the placeholder shows until something
    // switches pages. Adding the pages also makes them children of the stack, which is why they
    // are created without a parent.
    m_previewStack->addWidget(m_placeholderView);
    m_previewStack->addWidget(m_previewBGView);
    m_previewStack->addWidget(m_previewView);
    // Added before the files pane, which puts the preview on top in the vertical splitter.
    m_filesTableSplitView->addWidget(m_previewStack);

    auto *filesPane = new QWidget;
    QVBoxLayout *filesLayout = tightColumn(filesPane);
    m_filesTableHeader = new QWidget(filesPane);
    m_filesTableHeader->setObjectName(QStringLiteral("filesTableHeader"));
    // An empty coloured strip directly above the files table; it gets no layout or children here.
    m_filesTableHeader->setFixedHeight(kFilesHeaderHeight);
    m_filesTableHeader->setAutoFillBackground(true);
    QPalette headerPalette = m_filesTableHeader->palette();
    headerPalette.setColor(QPalette::Window, QColor::fromRgbF(0.85, 0.85, 0.85));
    m_filesTableHeader->setPalette(headerPalette);
    filesLayout->addWidget(m_filesTableHeader);
    m_filesTableView = new DQMenuTableView(QStringLiteral("filesTable"), filesPane);
    makePlain(m_filesTableView);
    filesLayout->addWidget(m_filesTableView, 1);
    m_filesTableSplitView->addWidget(filesPane);
    layout->addWidget(m_filesTableSplitView, 1);

    auto *selectionBar = new QWidget(side);
    QHBoxLayout *selectionLayout = barOf(selectionBar, 32);
    // The order fixes the meaning of each segment number: 0 auto, 1 keep newest, 2 keep oldest, 3
    // keep one. Reordering the titles changes what selectionSegment() returns for a number, so its
    // callers must change too.
    const char *titles[kSelectionSegments] = {"ManualSelectionButton_Auto", "ManualSelectionButton_KeepNewest",
                                              "ManualSelectionButton_KeepOldest", "ManualSelectionButton_KeepOne"};
    for (int segment = 0; segment < kSelectionSegments; ++segment) {
        auto *button = new DQManualSelectionButton(selectionBar);
        button->setObjectName(QStringLiteral("selectionSegment%1").arg(segment));
        button->setText(buttonText(titles[segment]));
        // Tells each button whether it ends the row: segment 0 is on the left, segment 3 on the
        // right, and 1 and 2 are neither. The segments touch, as the bar's layout has no spacing.
        button->setIsOnLeft(segment == 0);
        button->setIsOnRight(segment == kSelectionSegments - 1);
        m_segments[segment] = button;
        selectionLayout->addWidget(button);
    }
    // The gap sets the deselect button apart from the joined segments.
    selectionLayout->addSpacing(12);
    m_deselectButton = new QPushButton(buttonText("ManualSelectionButton_Deselect"), selectionBar);
    m_deselectButton->setObjectName(QStringLiteral("deselectButton"));
    selectionLayout->addWidget(m_deselectButton);
    // Takes up the spare width, so the buttons stay together at the left.
    selectionLayout->addStretch(1);
    layout->addWidget(selectionBar);
    return side;
}

DQManualSelectionButton *DQResultsView::selectionSegment(int segment) const
{
    // Numbers outside 0 to 3 give null instead of reading past the array, so a caller that
    // computes the number must check the result.
    return segment >= 0 && segment < kSelectionSegments ? m_segments[segment] : nullptr;
}
