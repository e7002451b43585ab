#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>

class DQMenuTableView;
#include <QMenu>

// What a results table asks of the browser that drives it.
class DQMenuTableViewDelegate
{
public:
    virtual ~DQMenuTableViewDelegate() = default;

    // A row was right-clicked: true shows the table's own menu, false its grouping-row menu.
    virtual bool tableView(DQMenuTableView *tableView, int didRightClickAtRowSuccessfully) = 0;
    // True while more than one group is selected in the groups table.
    virtual bool areMultipleGroupsSelectedInTableView() = 0;
    // Space in the files table.
    virtual void showQuickLook() = 0;
    // Return, or Ctrl and a digit, in the files table: toggles the mark of the selected file.
    virtual void switchFileSelectionAction(QObject *sender) = 0;
};

// The table class of the three results tables ("catsTable", "groupsTable", "filesTable"). Its
// identifier picks its keys: the arrows and Tab move the keyboard focus between the tables (by the
// notifications the browser observes), and the files table turns Space into the preview, Return
// into a mark toggle, a digit into selecting that row and Ctrl with a digit into selecting and
// toggling it.
//
// The clicked row is the row under the mouse while a click is handled and while the context menu it
// opened is up, and -1 otherwise: commands sent from the keyboard then act on the selection. The
// context menu opens without a nested event loop. Main thread only.
class DQMenuTableView : public QTableView
{
    Q_OBJECT

public:
    static const QString selectCatsTableNotification;   // "com.orvane.Dupliqa.selectCatsTable"
    static const QString selectGroupsTableNotification; // "com.orvane.Dupliqa.selectGroupsTable"
    static const QString selectFilesTableNotification;  // "com.orvane.Dupliqa.selectFilesTable"

    explicit DQMenuTableView(const QString &identifier, QWidget *parent = nullptr);

    QString identifier() const { return m_identifier; }

    DQMenuTableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(DQMenuTableViewDelegate *delegate) { m_delegate = delegate; }

    // The table's own context menu, and the one shown for a grouping row instead.
    QMenu *menu() const { return m_menu; }
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *groupingRowMenu() const { return m_groupingRowMenu; }
    void setGroupingRowMenu(QMenu *menu) { m_groupingRowMenu = menu; }

    int clickedRow() const { return m_clickedRow; }

    // Every row `height` high but `otherRows`, which are `otherHeight` high. Rows are sized all at
    // once: a table of tens of thousands of rows is laid out again once, not once per row.
    void setRowHeights(int height, const QList<int> &otherRows = {}, int otherHeight = 0);

    // The menu a right click on that row shows (asks the delegate); none when the table has none.
    QMenu *menuForRow(int row);
    // Handles one key as the table's keyboard map says; false for a key left to the usual handling.
    bool keyDown(const QKeyEvent *event);

Q_SIGNALS:
    // A context menu is about to open for the clicked row (its items can be validated now).
    void menuWillOpen(QMenu *menu);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The arrow and paging keys pass over rows that cannot be selected (the files table's grouping
    // rows), so the keyboard never leaves the table without a selected row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // A selected row looks different in the focused table of the active window: every row shown
    // is drawn again when that changes, not only the current one.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The rows' delegates draw the selection themselves; the style must not fill it in beforehand.
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    void postSelectTable(const QString &notification) const;
    bool selectRowFromDigit(const QKeyEvent *event);
    // The clicked row stays until the events of this click (or the menu it opened) are handled.
    void forgetClickedRowLater();

    QString m_identifier;
    DQMenuTableViewDelegate *m_delegate = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<QMenu> m_groupingRowMenu;
    int m_clickedRow = -1;
    bool m_menuOpen = false;
    // Counts clicks, so that forgetting an earlier click's row leaves a later click's alone.
    quint64 m_clickGeneration = 0;
};
