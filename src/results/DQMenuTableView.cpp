/*
 * Turns input on one table into notifications asking for a neighbouring table, delegate calls for
 * quick look and file marking, and a context menu chosen by row. Tab is caught in event() and
 * other keys in keyPressEvent; both ask keyDown first, and what it declines goes to QTableView.
 * Mouse and menu handlers share a clicked row, where -1 means none, which is cleared on a later
 * event loop pass. A generation counter and an open-menu flag keep that delayed clearing from
 * wiping a row still in use.
 */
#include "results/DQMenuTableView.h"

#include "platform/DQNotificationCenter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

const QString DQMenuTableView::selectCatsTableNotification = QStringLiteral("com.orvane.Dupliqa.selectCatsTable");
const QString DQMenuTableView::selectGroupsTableNotification = QStringLiteral("com.orvane.Dupliqa.selectGroupsTable");
const QString DQMenuTableView::selectFilesTableNotification = QStringLiteral("com.orvane.Dupliqa.selectFilesTable");

namespace {
const QString kCatsTable = QStringLiteral("catsTable");
const QString kGroupsTable = QStringLiteral("groupsTable");
const QString kFilesTable = QStringLiteral("filesTable");
} // namespace

DQMenuTableView::DQMenuTableView(const QString &identifier, QWidget *parent)
    : QTableView(parent), m_identifier(identifier)
{
    setObjectName(identifier);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// A false answer from the delegate picks the grouping row menu; without a delegate the ordinary
// menu is used. The result may be null, which contextMenuEvent checks.
QMenu *DQMenuTableView::menuForRow(int row)
{
    if (m_delegate && !m_delegate->tableView(this, row))
        return m_groupingRowMenu;
    return m_menu;
}

// True means the key is used up and the caller accepts the event; false passes it on to
// QTableView.
bool DQMenuTableView::keyDown(const QKeyEvent *event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool left = key == Qt::Key_Left || key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift);
    const bool right = key == Qt::Key_Right || (key == Qt::Key_Tab && !shift);

    if (left) {
        if (m_identifier == kGroupsTable)
            postSelectTable(selectCatsTableNotification);
        else if (m_identifier == kFilesTable)
            postSelectTable(selectGroupsTableNotification);
        // The key counts as used even where there is no further table, as with Left in catsTable,
        // so QTableView does not act on it at the end of the chain.
        return m_identifier == kCatsTable || m_identifier == kGroupsTable || m_identifier == kFilesTable;
    }
    if (right) {
        if (m_identifier == kCatsTable)
            postSelectTable(selectGroupsTableNotification);
        else if (m_identifier == kGroupsTable)
            postSelectTable(selectFilesTableNotification);
        return m_identifier == kCatsTable || m_identifier == kGroupsTable || m_identifier == kFilesTable;
    }
    if (m_identifier != kFilesTable)
        return false;
    if (key == Qt::Key_Space) {
        if (m_delegate)
            m_delegate->showQuickLook();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_delegate)
            m_delegate->switchFileSelectionAction(nullptr);
        return true;
    }
    return selectRowFromDigit(event);
}

void DQMenuTableView::setRowHeights(int height, const QList<int> &otherRows, int otherHeight)
{
    QHeaderView *header = verticalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // With its updates off, the header sizes a section without working out where it lies on
    // screen, which would cost a pass over every row for each row sized.
    const bool blocked = header->blockSignals(true);
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    // The default also resizes existing rows, so the exceptions must follow it. With a height of
    // 20 and otherRows {0, 5}, rows 0 and 5 end at otherHeight and the rest at 20.
    header->setDefaultSectionSize(height);
    for (const int row : otherRows)
        header->resizeSection(row, otherHeight);
    header->setUpdatesEnabled(updates);
    header->blockSignals(blocked);
    // The table missed the header's resize signals while they were blocked, so its scroll ranges
    // and picture are brought up to date by hand.
    updateGeometries();
    viewport()->update();
}

bool DQMenuTableView::selectRowFromDigit(const QKeyEvent *event)
{
    // By the key, not its text: with Ctrl held the text of a digit key is a control character on
    // some keyboards, or empty.
    const int key = event->key();
    // Zero stands both for the 0 key and for a key that is no digit; either is declined below. Key
    // 3 gives n = 3 and selects row 2, provided the model has at least 3 rows.
    const int n = key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : 0;
    if (n < 1 || !model() || model()->rowCount() < n)
        return false;
    if (m_delegate && m_delegate->areMultipleGroupsSelectedInTableView())
        return false;
    const QModelIndex index = model()->index(n - 1, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    if ((event->modifiers() & Qt::ControlModifier) && m_delegate)
        m_delegate->switchFileSelectionAction(nullptr);
    return true;
}

void DQMenuTableView::postSelectTable(const QString &notification) const
{
    DQNotificationCenter::defaultCenter().post(notification);
}

bool DQMenuTableView::event(QEvent *event)
{
    // Tab and Shift-Tab would move the focus along the window's chain before the table saw them.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            m_clickedRow = -1;
            if (keyDown(key)) {
                event->accept();
                return true;
            }
        }
    }
    return QTableView::event(event);
}

void DQMenuTableView::keyPressEvent(QKeyEvent *event)
{
    m_clickedRow = -1;
    if (keyDown(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DQMenuTableView::mousePressEvent(QMouseEvent *event)
{
    // Makes a clearing still waiting from an earlier click out of date, so it cannot wipe the row
    // set here.
    ++m_clickGeneration;
    m_clickedRow = rowAt(event->position().toPoint().y());
    QTableView::mousePressEvent(event);
}

void DQMenuTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // Read again because the button may come up over another row; rowAt gives -1 below the last
    // one. It is set before the base call, whose click signals may run code that needs it.
    m_clickedRow = rowAt(event->position().toPoint().y());
    QTableView::mouseReleaseEvent(event);
    forgetClickedRowLater();
}

void DQMenuTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_clickedRow = rowAt(event->position().toPoint().y());
    QTableView::mouseDoubleClickEvent(event);
    forgetClickedRowLater();
}

void DQMenuTableView::contextMenuEvent(QContextMenuEvent *event)
{
    ++m_clickGeneration;
    // Opened from the keyboard, the menu belongs to the current row, or to -1 when there is none.
    const int row = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos().y()) : currentIndex().row();
    m_clickedRow = row;
    QMenu *menu = menuForRow(row);
    if (!menu) {
        forgetClickedRowLater();
        return;
    }
    Q_EMIT menuWillOpen(menu);
    // popup() returns at once, so this flag keeps the row for as long as the menu is up.
    m_menuOpen = true;
    // An item's action runs after the menu has hidden, in the same pass: the row is forgotten only
    // on the pass after that.
    connect(
        menu, &QMenu::aboutToHide, this,
        [this] {
            m_menuOpen = false;
            forgetClickedRowLater();
        },
        Qt::SingleShotConnection);
    menu->popup(event->globalPos());
    event->accept();
}

void DQMenuTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DQMenuTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DQMenuTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
}

void DQMenuTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
    option->showDecorationSelected = false;
}

// Lets QTableView pick the target, then moves off a row that cannot be selected. If row 5 is a
// grouping row, Down from 4 goes on to 6; Home landing on an unselectable row 0 finds nothing
// above and searches downwards. With no selectable row the cursor stays put.
QModelIndex DQMenuTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    const QAbstractItemModel *rows = model();
    if (!rows || !next.isValid() || (rows->flags(next) & Qt::ItemIsSelectable))
        return next;
    // On the way the key points, else (a page up onto the first grouping row) the nearest one back.
    const int way =
        cursorAction == MoveUp || cursorAction == MovePageUp || cursorAction == MoveHome || cursorAction == MovePrevious
            ? -1
            : 1;
    for (const int step : {way, -way}) {
        for (int row = next.row() + step; row >= 0 && row < rows->rowCount(); row += step) {
            const QModelIndex candidate = rows->index(row, next.column());
            if (rows->flags(candidate) & Qt::ItemIsSelectable)
                return candidate;
        }
    }
    return currentIndex();
}

// Waits for a later turn of the event loop so handlers of the current click can still read the
// row. If the count goes from 7 to 8 here and a new press makes it 9, the timer holding 8 does
// nothing.
void DQMenuTableView::forgetClickedRowLater()
{
    const quint64 click = ++m_clickGeneration;
    QTimer::singleShot(0, this, [this, click] {
        if (!m_menuOpen && click == m_clickGeneration)
            m_clickedRow = -1;
    });
}
