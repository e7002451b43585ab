#pragma once

#include <QKeySequence>
#include <QList>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

// The program's main menu (Dupliqa, File, Edit, View, Window, Help, and Debug when asked for), in
// the menu bar of the main window. Each item names the command it sends (its object name, the
// application delegate's member: "newScan") and carries the tag by which the delegate validates it.
//
// Qt asks nothing before a shortcut fires, so the items are validated eagerly: whoever changes what
// the validation reads calls validateItems(), and the menu does so itself when one of its menus is
// about to show and when the window is shown or hidden. A chosen item is validated once more before
// its command goes out, so a command whose moment has passed is dropped rather than sent.
//
// The main window draws its own title bar edge to edge, so the bar lies over the top of the window
// only while it is in use: Alt pressed and released alone, or F10, brings it up with its first menu
// open, and it goes again once no menu is open. The shortcuts work all the time.
//
// Main thread only.
class DQMainMenu : public QObject
{
    Q_OBJECT

public:
    // The tags the validation tells the items by.
    enum Tag : int {
        TagNone = 0,
        TagHiddenFirst = 12, // 12 and 13: never enabled, hidden
        TagHiddenSecond = 13,
        TagNewScan = 21,
        TagOpenPanel = 22,
        TagRescan = 24,
        TagSearchField = 31,
        TagShowResults = 51,
        TagBackToScan = 52,
        TagEnterFullscreen = 53,
        TagAutoCollect = 61,
        TagShowCollector = 62,
        TagPutAllBack = 63,
        TagCollectFilesAtPath = 64,
        TagKeepOldest = 65,
        TagKeepMostRecent = 66,
        TagFavoritesFirst = 231, // the standard folders, 231 to 237
        TagFavoritesLast = 237,
        TagExportDuplicates = 251,
    };

    // Answers whether an item is enabled now; it may also hide the item or change its title.
    using Validator = std::function<bool(QAction *item)>;
    // Sends an item's command; answers whether anything performed it.
    using Dispatcher = std::function<bool(const QString &action, QObject *sender)>;

    // The windows the menu opens that others build; the delegate fills in what exists, and an item
    // whose hook is empty has nothing to perform.
    struct WindowHooks
    {
        std::function<void()> showPreferences;
        std::function<void()> showAboutPanel;
    };

    explicit DQMainMenu(QObject *parent = nullptr);
    ~DQMainMenu() override;

    DQMainMenu(const DQMainMenu &) = delete;
    DQMainMenu &operator=(const DQMainMenu &) = delete;

    QMenuBar *menuBar() const { return m_menuBar; }
    // The menus in the bar's order.
    QList<QMenu *> menus() const;
    // The item that sends `action`; none when no item does.
    QAction *item(const QString &action) const;
    // Every item that sends a command, in menu order.
    QList<QAction *> items() const;
    static int tag(const QAction *item);
    static QString actionName(const QAction *item);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setDispatcher(Dispatcher dispatcher) { m_dispatcher = std::move(dispatcher); }
    const WindowHooks &windowHooks() const { return m_windowHooks; }
    void setWindowHooks(WindowHooks hooks);

    // Every item asks the validator again. Without a validator every item is enabled.
    void validateItems();

    // The "Debug" menu with its "Analytics" item (command "showAnalyticsWindow"); made once.
    QMenu *addDebugMenu();
    QMenu *debugMenu() const { return m_debugMenu; }

    // Puts the bar into `window` (over its top, hidden until used) and its shortcuts with it.
    void attachToWindow(QWidget *window);
    QWidget *window() const { return m_window; }
    // Brings the bar up with its first menu open.
    void revealMenuBar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addItem(QMenu *menu, const QString &action, int tag, const QString &titleKey, const QKeySequence &keys);
    void build();
    void itemTriggered(QAction *item);
    void hideBarUnlessInUse();
    void placeBar();

    // Owned while no window holds it; the window owns it afterwards.
    std::unique_ptr<QMenuBar> m_ownedMenuBar;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QWidget> m_window;
    QMenu *m_debugMenu = nullptr;
    QList<QAction *> m_items;
    Validator m_validator;
    Dispatcher m_dispatcher;
    WindowHooks m_windowHooks;
    // Alt went down and nothing else was pressed since.
    bool m_altAlone = false;
};
