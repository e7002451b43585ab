#pragma once

#include <QLineEdit>

class QAction;
class QMenu;

// The results' search field in the title bar. It remembers whether the user searches by file
// title (0) or by path (1), chosen from the menu behind its magnifier; Return does nothing (the
// results filter as the user types), and Tab first tells the results browser to move the focus to
// the categories table ("com.orvane.Dupliqa.selectCatsTable"), then moves on as usual.
//
// actionSent() is the field's action: it fires as the user edits the text (clearing included)
// and after every choice in the search-type menu, so the results are filtered again.
class DQSearchField : public QLineEdit
{
    Q_OBJECT

public:
    enum SearchType { SearchByTitle = 0, SearchByPath = 1 };
    // A menu item's tag (its data) is this plus the search type it selects.
    static constexpr int kSearchTypeTagBase = 100;

    // The editing commands the field answers.
    enum class Command { InsertNewline, InsertTab, Other };

    explicit DQSearchField(QWidget *parent = nullptr);

    int searchType() const { return m_searchType; }
    void setSearchType(int searchType) { m_searchType = searchType; }

    QString stringValue() const { return text(); }
    void setStringValue(const QString &value) { setText(value); }

    // The search-type menu: "by title" (tag 100) and "by path" (tag 101).
    QMenu *searchMenu() const { return m_searchMenu; }
    // The menu items' action.
    void searchTypeChanged(QAction *item);

    // True when the field consumed the command (Return); false lets the editor go on with it.
    bool doCommandBySelector(Command command);

Q_SIGNALS:
    void actionSent(DQSearchField *sender);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addSearchTypeItem(const QString &titleKey, int searchType);

    int m_searchType = SearchByTitle;
    QMenu *m_searchMenu = nullptr;
};
