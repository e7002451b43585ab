/*
 * A line edit that reports typing and search-type choices through one signal. Each menu item
 * carries its type as a number in its data, which searchTypeChanged() turns back into m_searchType
 * before it redraws the check marks. Keys take two routes, Tab through event() and Return through
 * keyPressEvent(), and both ask doCommandBySelector() whether the key is used up.
 */
#include "scan-window/DQSearchField.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQNotificationCenter.h"
#include "platform/ui/DQNamedImages.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {

const QString kSelectCatsTable = QStringLiteral("com.orvane.Dupliqa.selectCatsTable");

} // namespace

DQSearchField::DQSearchField(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("DQSearchField"));
    setPlaceholderText(DQLocalizedStrings::localizedString(QStringLiteral("SearchField_Placeholder")));
    setClearButtonEnabled(true);
    setStyleSheet(QStringLiteral("DQSearchField { border: 1px solid rgba(0, 0, 0, 46); border-radius: 6px;"
                                 " padding: 0px 2px; background: rgba(255, 255, 255, 235);"
                                 " selection-background-color: #9cc3ee; }"
                                 "DQSearchField:focus { border: 1px solid #6f9fd8; }"));

    m_searchMenu = new QMenu(this);
    // Matches the initial m_searchType. setChecked() does not emit triggered(), so no actionSent()
    // goes out during construction.
    addSearchTypeItem(QStringLiteral("SearchMenuItem_Title"), SearchByTitle)->setChecked(true);
    addSearchTypeItem(QStringLiteral("SearchMenuItem_Path"), SearchByPath);

    QAction *menuButton =
        addAction(DQNamedImages::icon(QStringLiteral("TitleBarSearchMenu")), QLineEdit::LeadingPosition);
    menuButton->setObjectName(QStringLiteral("SearchMenuButton"));
    // Opens the menu at the field's lower left corner; popup() returns at once rather than waiting
    // for a choice.
    connect(menuButton, &QAction::triggered, this, [this] { m_searchMenu->popup(mapToGlobal(QPoint(0, height()))); });

    // The field acts as the user types; text set by the program does not count.
    connect(this, &QLineEdit::textEdited, this, [this] { Q_EMIT actionSent(this); });
}

QAction *DQSearchField::addSearchTypeItem(const QString &titleKey, int searchType)
{
    QAction *item = m_searchMenu->addAction(DQLocalizedStrings::localizedString(titleKey));
    item->setCheckable(true);
    // Title is stored as 100 and path as 101.
    item->setData(kSearchTypeTagBase + searchType);
    connect(item, &QAction::triggered, this, [this, item] { searchTypeChanged(item); });
    return item;
}

// Choosing "by path" while title is active: the tag 101 differs from 0 + 100, so the type becomes
// 1, and then only the item tagged 101 is checked. The signal goes out last, so listeners read the
// new type.
void DQSearchField::searchTypeChanged(QAction *item)
{
    if (!item)
        return;
    const int tag = item->data().toInt();
    if (tag != m_searchType + kSearchTypeTagBase)
        m_searchType = tag - kSearchTypeTagBase;
    // A checkable item flips itself when chosen; the marks are set again from the search type, so
    // choosing the item already chosen leaves them as they were.
    if (QMenu *menu = qobject_cast<QMenu *>(item->parent())) {
        for (QAction *each : menu->actions())
            each->setChecked(each->data().toInt() == m_searchType + kSearchTypeTagBase);
    }
    Q_EMIT actionSent(this);
}

bool DQSearchField::doCommandBySelector(Command command)
{
    switch (command) {
    case Command::InsertNewline:
        return true;
    // The notification is posted before the focus moves; returning false lets the normal Tab
    // handling follow.
    case Command::InsertTab:
        DQNotificationCenter::defaultCenter().post(kSelectCatsTable);
        return false;
    case Command::Other:
        break;
    }
    return false;
}

bool DQSearchField::event(QEvent *event)
{
    // Tab never reaches keyPressEvent: the focus chain takes it first.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, but Shift, Ctrl or another modifier keeps the key from
        // counting as a plain Tab, so stepping backwards posts nothing.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier && doCommandBySelector(Command::InsertTab))
            return true;
    }
    return QLineEdit::event(event);
}

void DQSearchField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        doCommandBySelector(Command::InsertNewline)) {
        // The base class is not called, so returnPressed() is not emitted, and the accepted event
        // does not travel on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
