#pragma once

#include "scan-window/DQSearchField.h"

class QMenu;

// The plain-text-field form of the results' search field: the title bar's DQSearchField without
// its magnifier and clear button, drawn as a plain line edit. Everything else is the search
// field's own: the search type (0 title, 1 path) and its menu (tags 100 + type), Return doing
// nothing, Tab telling the results browser to focus the categories table and then moving on, and
// actionSent() as the user types and after every choice of search type.
//
// Without the magnifier the search-type menu has no button of its own; the field offers its
// items in its context menu, after the usual editing items.
class DQSearchTextField : public DQSearchField
{
    Q_OBJECT

public:
    explicit DQSearchTextField(QWidget *parent = nullptr);

    // The standard editing items, then the search-type items. The caller owns the menu.
    QMenu *createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
