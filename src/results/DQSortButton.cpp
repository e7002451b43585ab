/*
 * Keeps a sort key and a direction as two numbers and shows them through a popup menu. A choice
 * runs from the menu's triggered signal to chooseSortingType(), which turns the action's tag into
 * a setter call; the setter emits its change signal, and synchronizeState() then rebuilds the
 * title and the checks from the numbers. The setters leave the display alone, so code that calls
 * them directly must call synchronizeState() afterwards.
 */
#include "results/DQSortButton.h"

#include "platform/DQLocalizedStrings.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kButtonsTable = QStringLiteral("Buttons");
// The small down-pointing triangle after the key's name.
const QString kTriangle = QString(QChar(0x25BE));
// The menu opens this far below the button.
constexpr int kMenuGap = 4;
// The title's inset from the button's edges.
constexpr int kTitleInset = 4;
constexpr int kHeight = 20;

constexpr int kDirectionItemBase = 8;

QColor titleColour()
{
    return QColor::fromRgbF(0.24, 0.24, 0.24);
}

} // namespace

DQSortButton::DQSortButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSortMenu(createStandardMenu(this));
    // The menu has to be in place by now, since the title is taken from one of its items.
    synchronizeState();
}

QMenu *DQSortButton::createStandardMenu(QWidget *parent)
{
    // In sort-code order: the title and the checks are found by index.
    static const char *const keyTitles[] = {
        "SortMenuItem_Size",  "SortMenuItem_Type",     "SortMenuItem_Name",
        "SortMenuItem_Count", "SortMenuItem_Selected", "SortMenuItem_Path",
    };
    auto *menu = new QMenu(parent);
    int tag = 1;
    for (const char *key : keyTitles)
        menu->addAction(DQLocalizedStrings::localizedString(QString::fromLatin1(key), kButtonsTable))->setData(tag++);
    menu->addSeparator();
    menu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("SortMenuItem_Ascending"), kButtonsTable))
        ->setData(kAscendingTag);
    menu->addAction(DQLocalizedStrings::localizedString(QStringLiteral("SortMenuItem_Descending"), kButtonsTable))
        ->setData(kDescendingTag);
    return menu;
}

void DQSortButton::setSortMenu(QMenu *menu)
{
    // Without this return, setting the current menu again would schedule it for deletion while it
    // is still in use.
    if (m_menu == menu)
        return;
    if (m_menu) {
        m_menu->disconnect(this);
        // An old menu that has since been given another parent is left to that parent.
        if (m_menu->parent() == this)
            m_menu->deleteLater();
    }
    m_menu = menu;
    if (m_menu) {
        // setParent() without flags would clear the window type and embed the menu in the button;
        // passing its own flags keeps it a popup.
        if (m_menu->parent() != this)
            m_menu->setParent(this, m_menu->windowFlags());
        adoptMenu();
    }
}

void DQSortButton::adoptMenu()
{
    for (QAction *item : m_menu->actions()) {
        if (item->isSeparator())
            continue;
        item->setEnabled(true);
        item->setCheckable(true);
    }
    connect(m_menu, &QMenu::triggered, this, &DQSortButton::chooseSortingType);
    connect(m_menu, &QMenu::aboutToHide, this, &DQSortButton::menuClosed);
}

void DQSortButton::setSortType(qint64 sortType)
{
    if (m_sortType == sortType)
        return;
    m_sortType = sortType;
    // The number is stored before the signal, so a listener that reads sortType() gets the new
    // key, and one that sets the same key again ends at the check above.
    Q_EMIT sortTypeChanged(sortType);
}

void DQSortButton::setSortDirection(qint64 sortDirection)
{
    if (m_sortDirection == sortDirection)
        return;
    m_sortDirection = sortDirection;
    Q_EMIT sortDirectionChanged(sortDirection);
}

void DQSortButton::chooseSortingType(QAction *item)
{
    bool known = false;
    const int tag = item ? item->data().toInt(&known) : 0;
    if (known) {
        // Tags run one ahead of the sort codes: tag 4 gives code 3, SortByFileCount.
        if (tag >= 1 && tag <= 6)
            setSortType(tag - 1);
        else if (tag == kAscendingTag)
            setSortDirection(kAscending);
        else if (tag == kDescendingTag)
            setSortDirection(kDescending);
    }
    // Qt toggles a checkable action as it is triggered, so choosing the key already in use would
    // leave it unchecked; this puts the check back even when no setter changed anything.
    synchronizeState();
}

QAction *DQSortButton::itemAt(qint64 index) const
{
    if (!m_menu || index < 0)
        return nullptr;
    const QList<QAction *> items = m_menu->actions();
    return index < items.size() ? items.at(index) : nullptr;
}

void DQSortButton::synchronizeState()
{
    if (m_menu) {
        for (QAction *item : m_menu->actions())
            item->setChecked(false);
    }
    // The range is checked first because later indexes hold other items: a stored key of 7 would
    // otherwise title the button after the ascending item.
    QAction *key = m_sortType >= SortByTotalSize && m_sortType <= SortByCommonPath ? itemAt(m_sortType) : nullptr;
    // Only the two direction items count: any other stored number would land on the separator
    // or past the end.
    QAction *direction = m_sortDirection == kAscending || m_sortDirection == kDescending
                             ? itemAt(kDirectionItemBase - m_sortDirection)
                             : nullptr;
    setText(DQLocalizedStrings::format(QStringLiteral("SortButtonTitle_SortByParameter"), kButtonsTable,
                                       key ? key->text() : QString(), kTriangle));
    // sizeHint() measures text(), so the new title must be set before the button is resized to it.
    updateGeometry();
    resize(sizeHint());
    if (direction)
        direction->setChecked(true);
    if (key)
        key->setChecked(true);
    update();
}

QSize DQSortButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * kTitleInset, qMax(kHeight, metrics.height()));
}

void DQSortButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_menu) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // An ignored press goes on to the parent widget.
    if (event->button() != Qt::LeftButton || !isEnabled() || !rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    // With a menu, the base class sees neither press nor release, so a mouse click here does not
    // emit clicked().
    setDown(true);
    // popup() rather than exec(): the menu runs in the ordinary event loop and tells us through
    // aboutToHide when it is gone.
    m_menu->popup(mapToGlobal(QPoint(0, height() + kMenuGap)));
    event->accept();
}

void DQSortButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_menu) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // The press opened the menu, which now has the mouse; a release that still reaches us only
    // ends the highlight.
    setDown(false);
    event->accept();
}

void DQSortButton::menuClosed()
{
    setDown(false);
    update();
}

void DQSortButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.setPen(titleColour());
    painter.setFont(font());
    painter.drawText(rect().adjusted(kTitleInset, 0, -kTitleInset, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
