#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class DQCollectorViewController;
class DQFile;
class QAction;
class QMenu;
class QWidget;

// What the user does with the collector's lists: puts one file back (its row's button, or Keep in
// the context menu) or all of them (after a question that never blocks), reveals a file in the file
// manager, and the context menus with their validation. The list follows every change of the marks,
// and the collector closes once nothing is marked. Main thread only.
class DQCollectorListActions : public QObject
{
    Q_OBJECT

public:
    explicit DQCollectorListActions(DQCollectorViewController *collector);

    void removeFileFromCollector(int row);
    void keepFile();
    void revealInFinder();
    void revealInFinderFailed();
    void revealInFinderAction(int row);
    bool validateMenuItem(bool isDontShowAdAgain, bool *hidden = nullptr) const;
    void putBack();
    // The marks changed: the list is read again.
    void marksChanged();

    QMenu *listMenu() const { return m_listMenu; }
    QMenu *failedListMenu() const { return m_failedMenu; }
    QWidget *putBackAlert() const { return m_putBackAlert; }

private:
    // The put-back in progress: the row it was on and whether that row was the selected one.
    struct PendingPutBack
    {
        int row = -1;
        bool wasSelected = false;
        std::shared_ptr<DQFile> file;
    };

    void buildMenus();
    std::shared_ptr<DQFile> clickedFile(bool failedList) const;

    DQCollectorViewController *m_collector;
    QPointer<QMenu> m_listMenu;
    QPointer<QMenu> m_failedMenu;
    QPointer<QWidget> m_putBackAlert;
    std::optional<PendingPutBack> m_pendingPutBack;
};
