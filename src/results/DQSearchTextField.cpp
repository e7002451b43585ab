#include "results/DQSearchTextField.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

DQSearchTextField::DQSearchTextField(QWidget *parent) : DQSearchField(parent)
{
    setObjectName(QStringLiteral("DQSearchTextField"));
    setClearButtonEnabled(false);
    // The magnifier that opens the search menu is search-field chrome.
    for (QAction *each : actions()) {
        if (each->objectName() == QLatin1String("SearchMenuButton")) {
            removeAction(each);
            each->deleteLater();
        }
    }
    // The search field's rounded look goes with the chrome; a plain field looks like any other.
    setStyleSheet(QString());
}

QMenu *DQSearchTextField::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    // The items stay the search menu's own (their parent), so choosing one here switches the
    // marks there, where searchTypeChanged() looks.
    menu->addActions(searchMenu()->actions());
    return menu;
}

void DQSearchTextField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
