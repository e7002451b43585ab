#pragma once

#include <QAbstractButton>
#include <QPointer>

class QAction;
#include <QMenu>

// The sort control above the groups table: a flat title ("Sort by Size ▾") that pops up its menu
// of sort keys and directions just below itself. The results browser listens to the two change
// signals and re-sorts the groups on each; it sets the stored sort at start and then calls
// synchronizeState() so the title and the checks follow.
//
// The menu's order is fixed, since the title and the checks are found by index: items 0 to 5 the
// sort keys in sort-code order (tags 1 to 6), item 6 a separator, item 7 ascending (tag 101),
// item 8 descending (tag 102). A tag is an action's data as an int. Main thread only.
class DQSortButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(qint64 sortType READ sortType WRITE setSortType NOTIFY sortTypeChanged)
    Q_PROPERTY(qint64 sortDirection READ sortDirection WRITE setSortDirection NOTIFY sortDirectionChanged)

public:
    // The sort codes the results browser applies.
    enum SortType : qint64 {
        SortByTotalSize = 0,
        SortByTypeIdentifier = 1,
        SortByName = 2,
        SortByFileCount = 3,
        SortByMarkedCount = 4,
        SortByCommonPath = 5,
    };
    static constexpr qint64 kAscending = 1;
    static constexpr qint64 kDescending = 0;
    static constexpr int kAscendingTag = 101;
    static constexpr int kDescendingTag = 102;

    // Starts at total size, ascending, with the standard menu.
    explicit DQSortButton(QWidget *parent = nullptr);

    qint64 sortType() const { return m_sortType; }
    void setSortType(qint64 sortType);
    // 1 ascending, 0 descending.
    qint64 sortDirection() const { return m_sortDirection; }
    void setSortDirection(qint64 sortDirection);

    QMenu *sortMenu() const { return m_menu; }
    // Replaces the menu (kept in the order above); every item is enabled and checkable and
    // chooses through chooseSortingType(). The button takes ownership.
    void setSortMenu(QMenu *menu);

    // Applies the item's tag; an unknown tag changes nothing. The state is resynchronised either way.
    void chooseSortingType(QAction *item);
    // Unchecks every item, titles the button after the key item at index sortType(), sizes it to
    // fit, and checks the key item and the direction item (index 8 - sortDirection()).
    void synchronizeState();

    QSize sizeHint() const override;

    // The standard menu: the six keys, a separator, ascending and descending.
    static QMenu *createStandardMenu(QWidget *parent);

Q_SIGNALS:
    void sortTypeChanged(qint64 sortType);
    void sortDirectionChanged(qint64 sortDirection);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adoptMenu();
    void menuClosed();
    // The menu item at `index`, or null past the end and for a negative index: a stored sort
    // that no longer names an item checks nothing and titles the button with an empty key.
    QAction *itemAt(qint64 index) const;

    QPointer<QMenu> m_menu;
    qint64 m_sortType = SortByTotalSize;
    qint64 m_sortDirection = kAscending;
};
