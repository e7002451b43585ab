/*
 * Builds the collector's widgets and works out where they belong. The shredder, printer, lists and
 * notices are children of one see-through container, and the shadow is a view of its own beside
 * it. An event filter on the container and its child widgets keeps a mask in step with their
 * places, so clicks between the pieces reach what lies below. The frame functions only compute
 * rectangles, most of them from the size of m_frameView, and move nothing.
 */
#include "collector/DQCollectorOverlay.h"

#include "collector/DQCollectorListHeaderCell.h"
#include "collector/DQCollectorListModel.h"
#include "collector/DQCollectorShadowView.h"
#include "collector/DQOutlineView.h"
#include "collector/DQPrinterView.h"
#include "collector/DQShredderButton.h"
#include "collector/DQShredderView.h"
#include "platform/DQLocalizedStrings.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString buttonText(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

QPushButton *closeCross(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("\u00d7"), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(22, 22);
    button->setFocusPolicy(Qt::NoFocus);
    // Both lists have a cross with this shortcut. Qt passes over shortcuts of widgets that are not
    // visible, so Escape is unambiguous as long as only one of the lists shows.
    button->setShortcut(QKeySequence(Qt::Key_Escape));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #8a8a8a; font-size: 18px; }"
                                         "QPushButton:hover { color: #4a4a4a; }"));
    return button;
}

// The paper the lists are printed on.
QWidget *paper(QWidget *parent, const QString &name)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(name);
    sheet->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the border and background are not handed down to the
    // labels, buttons and table on the sheet.
    sheet->setStyleSheet(
        QStringLiteral("#%1 { background: white; border: 1px solid #c8c8c8; border-top: none; }").arg(name));
    return sheet;
}

void setUpTable(DQOutlineView *table, DQCollectorListModel *model)
{
    table->setHeader(new DQCollectorListHeaderCell(table));
    // The model has to be set before the sizes below, because a header has no sections to size
    // until it has a model.
    table->setModel(model);
    table->header()->setStretchLastSection(false);
    table->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The folder column alone takes up the spare width, which is why stretching the last section
    // is turned off above.
    table->header()->setSectionResizeMode(DQCollectorListModel::FolderColumn, QHeaderView::Stretch);
    table->setColumnWidth(DQCollectorListModel::IconColumn, 8);
    table->setColumnWidth(DQCollectorListModel::NameColumn, 220);
    table->setColumnWidth(DQCollectorListModel::SizeColumn, 90);
    // With put-back buttons the model has 5 columns and 5 > 4 holds; with 4 columns there is no
    // section 4 to size.
    if (model->columnCount() > DQCollectorListModel::PutBackColumn)
        table->setColumnWidth(DQCollectorListModel::PutBackColumn, 36);
}

} // namespace

DQCollectorOverlay::DQCollectorOverlay(QWidget *hostView, QWidget *frameView, DQCollectorListModel *listModel,
                                       DQCollectorListModel *failedModel, QObject *parent)
    : QObject(parent), m_host(hostView), m_frameView(frameView)
{
    // Made without a parent, like the container, so no parent widget deletes them and the
    // destructor has to.
    m_shadow = new DQCollectorShadowView();
    m_shadow->setObjectName(QStringLiteral("collectorShadow"));
    m_container = new QWidget();
    m_container->setObjectName(QStringLiteral("superPuperView"));
    // The container covers the window; only its pieces take clicks.
    m_container->setAttribute(Qt::WA_TranslucentBackground);
    m_container->setAttribute(Qt::WA_NoSystemBackground);

    // Sibling widgets stack in the order they are made, the latest on top, so these lines must
    // keep their order: the lists lie over the printer's bottom piece and under its top piece, and
    // the notices over everything. The width of 100 is only a start; the frame functions give
    // widths that follow the window.
    m_shredderBottom = new DQShredderView(QRect(0, 0, 100, kShredderBottomHeight), m_container);
    m_shredderTop = new DQShredderView(QRect(0, 0, 100, DQShredderView::kTopPieceHeight), m_container);
    m_printerBottom = new DQPrinterView(QRect(0, 0, 100, kPrinterBottomHeight), m_container);
    m_shreddButton = new DQShredderButton(m_container);
    m_shreddButton->setObjectName(QStringLiteral("shreddButton"));
    m_shreddButton->setText(buttonText("ButtonTitle_Remove"));
    // The size hint depends on the text, so this follows setText(). frameOfShredderButton() places
    // the button by this size.
    m_shreddButton->resize(m_shreddButton->sizeHint());
    buildList(listModel);
    buildErrorsList(failedModel);
    // The printer's top piece covers the list's upper end as the list comes out of it.
    m_printerTop = new DQPrinterView(QRect(0, 0, 100, DQPrinterView::kTopPieceHeight), m_container);
    m_iPhotoPopup = buildNotice(QStringLiteral("TextFieldString_WaitForIPhoto"));
    m_iTunesPopup = buildNotice(QStringLiteral("TextFieldString_WaitForITunes"));
    m_container->installEventFilter(this);
    // Children made so far get the filter here, and later ones when their ChildAdded event
    // arrives.
    for (QObject *child : m_container->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

bool DQCollectorOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // Without a filter of its own, a widget added later could move or hide and leave the mask
        // out of date. Widgets deeper down need none, as the mask is made from direct children
        // only.
        if (event->type() == QEvent::ChildAdded && watched == m_container) {
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        }
        updateContainerMask();
        break;
    default:
        break;
    }
    // The filter only watches; the events still reach their widgets.
    return QObject::eventFilter(watched, event);
}

void DQCollectorOverlay::updateContainerMask()
{
    // A container without a parent counts as a window and is left unmasked. Once it has a parent,
    // the next watched event sets the mask.
    if (!m_container || m_container->isWindow())
        return;
    QRegion region;
    // The test below uses isHidden(), a child's own state, because isVisible() is false for every
    // child while the container itself is not shown, and the mask would then come out empty.
    for (QObject *child : m_container->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isHidden())
            region += widget->geometry();
    }
    // An empty mask would mean no mask at all: the whole container.
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    m_container->setMask(region);
}

DQCollectorOverlay::~DQCollectorOverlay()
{
    // In the window or not, the overlay's views go with the collector.
    delete m_shadow;
    // The shredder, printer, lists and notices are its children and are deleted with it.
    delete m_container;
}

void DQCollectorOverlay::buildList(DQCollectorListModel *listModel)
{
    m_collectorList = paper(m_container, QStringLiteral("collectorList"));
    auto *layout = new QVBoxLayout(m_collectorList);
    // The sheet starts at 10 in the window and the printer's lower edge covers its upper end. The
    // top margin of 56 starts the contents at 66, below the printer's edge at 55.
    layout->setContentsMargins(12, 56, 12, 10);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    m_totalLabel = new QLabel(m_collectorList);
    m_totalLabel->setObjectName(QStringLiteral("totalDuplicatesLabel"));
    m_totalLabel->setStyleSheet(QStringLiteral("color: #4a3a30; font-size: 14px; font-weight: 600;"));
    m_listClose = closeCross(m_collectorList, QStringLiteral("closeButton"));
    top->addWidget(m_totalLabel, 1);
    top->addWidget(m_listClose);
    layout->addLayout(top);
    m_filesTable = new DQOutlineView(m_collectorList);
    m_filesTable->setObjectName(QStringLiteral("filesToRemoveTable"));
    setUpTable(m_filesTable, listModel);
    // The table takes all the spare height, so the rows above and below it keep their own.
    layout->addWidget(m_filesTable, 1);
    auto *bottom = new QHBoxLayout;
    m_putBack = new QPushButton(buttonText("ButtonTitle_PutAllBack"), m_collectorList);
    m_putBack->setObjectName(QStringLiteral("putBackButton"));
    m_putBack->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(m_putBack);
    bottom->addStretch(1);
    layout->addLayout(bottom);
}

void DQCollectorOverlay::buildErrorsList(DQCollectorListModel *failedModel)
{
    // Laid out like the collector's list, with the same margins, so its contents clear the printer
    // too.
    m_errorsList = paper(m_container, QStringLiteral("errorsList"));
    auto *layout = new QVBoxLayout(m_errorsList);
    layout->setContentsMargins(12, 56, 12, 10);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *title =
        new QLabel(DQLocalizedStrings::localizedString(QStringLiteral("TextFieldString_UndeletedFiles")), m_errorsList);
    title->setStyleSheet(QStringLiteral("color: #4a3a30; font-size: 14px; font-weight: 600;"));
    m_closeCollectorButton = closeCross(m_errorsList, QStringLiteral("closeCollectorButton"));
    top->addWidget(title, 1);
    top->addWidget(m_closeCollectorButton);
    layout->addLayout(top);
    m_failedTable = new DQOutlineView(m_errorsList);
    m_failedTable->setObjectName(QStringLiteral("failedFilesTable"));
    setUpTable(m_failedTable, failedModel);
    layout->addWidget(m_failedTable, 1);
    auto *bottom = new QHBoxLayout;
    m_failedSizeField = new QLabel(m_errorsList);
    m_failedSizeField->setObjectName(QStringLiteral("failedSizeField"));
    m_backToResultsFailed = new QPushButton(buttonText("ButtonTitle_BackToResults"), m_errorsList);
    m_backToResultsFailed->setObjectName(QStringLiteral("backToResultsFailed"));
    m_backToResultsFailed->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(m_failedSizeField, 1);
    bottom->addWidget(m_backToResultsFailed);
    layout->addLayout(bottom);
    // Hidden explicitly, or it would appear together with the container. marksChanged() also reads
    // this state and leaves the collector's list alone while the failed list is open.
    m_errorsList->hide();
}

QWidget *DQCollectorOverlay::buildNotice(const QString &textKey)
{
    auto *notice = new QLabel(DQLocalizedStrings::localizedString(textKey), m_container);
    notice->setObjectName(textKey);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    // The fixed size lets centredFrame() place the notice before it has ever been shown, with no
    // layout to size it.
    notice->setFixedSize(320, 90);
    notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(30, 30, 30, 215); color: white; "
                                         "border-radius: 10px; font-size: 14px; padding: 12px; }"));
    notice->hide();
    return notice;
}

// A window of 1000 x 700 gives a list at (180, 10) of 640 x 590, ending at 820 across and 600
// down.
QRect DQCollectorOverlay::frameOfCollectorList(const QSize &size)
{
    // 180 points in from either side, 10 below the window's top and 100 above its bottom.
    return {180, 10, size.width() - 360, size.height() - 110};
}

// Gives the frame of either piece, in spite of the name: the bottom piece sits on the window's
// lower edge, and the top piece directly on the bottom one, so the two meet without a gap.
QRect DQCollectorOverlay::frameOfShredderTop(bool top, const QSize &size)
{
    const int bottomTop = size.height() - kShredderBottomHeight;
    if (top)
        return {0, bottomTop - DQShredderView::kTopPieceHeight, size.width(), DQShredderView::kTopPieceHeight};
    return {0, bottomTop, size.width(), kShredderBottomHeight};
}

QRect DQCollectorOverlay::frameOfPrinterTop(bool top, const QSize &size)
{
    // The printer's lower edge lies 55 points below the window's top, the top piece 2 points higher.
    const int height = top ? DQPrinterView::kTopPieceHeight : kPrinterBottomHeight;
    // The top is reckoned back from the lower edge, so a piece taller than that edge's depth
    // starts at a negative y and reaches above the window. In a window 1000 wide the piece runs
    // from 70 to 980, which leaves 20 free on the right.
    return {70, kPrinterRise - (top ? 2 : 0) - height, size.width() - 90, height};
}

QRect DQCollectorOverlay::frameOfShredderButton(const QSize &size, const QSize &buttonSize)
{
    // A button of 120 x 40 in a window of 1000 x 700 lands at (854, 650), 26 from the right edge
    // and 10 from the bottom.
    return {size.width() - buttonSize.width() - 26, size.height() - 10 - buttonSize.height(), buttonSize.width(),
            buttonSize.height()};
}

QRect DQCollectorOverlay::frameOfCollectorList() const
{
    // Without a frame view the size is QSize(), which is -1 x -1, so the result has a negative
    // width and height and is not a valid rectangle.
    return frameOfCollectorList(m_frameView ? m_frameView->size() : QSize());
}

QRect DQCollectorOverlay::frameOfShredderTop(bool top) const
{
    return frameOfShredderTop(top, m_frameView ? m_frameView->size() : QSize());
}

QRect DQCollectorOverlay::frameOfPrinterTop(bool top) const
{
    return frameOfPrinterTop(top, m_frameView ? m_frameView->size() : QSize());
}

QRect DQCollectorOverlay::frameOfShredderButton() const
{
    return frameOfShredderButton(m_frameView ? m_frameView->size() : QSize(), m_shreddButton->size());
}

QRect DQCollectorOverlay::shadowFrame() const
{
    if (!m_host)
        return {};
    // The results view reaches under the title bar, which stays uncovered.
    const int titleBar = m_host->contentsMargins().top() > 0 ? m_host->contentsMargins().top() : 33;
    // A host of 1000 x 700 without a top margin gives (0, 33) and 1000 x 667. The height stops at
    // 0 for a host shorter than its title bar.
    return {0, titleBar, m_host->width(), std::max(0, m_host->height() - titleBar)};
}

QRect DQCollectorOverlay::centredFrame(const QWidget *view) const
{
    const QSize box = m_container ? m_container->size() : QSize();
    // Half pixels round up: a view 320 wide in a container 1001 wide leaves 681, half of it is
    // 340.5, and x becomes 341. A view larger than the container gets a negative origin and sticks
    // out on both sides.
    return {int(std::ceil((box.width() - view->width()) * 0.5)), int(std::ceil((box.height() - view->height()) * 0.5)),
            view->width(), view->height()};
}
