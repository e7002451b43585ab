/*
 * Builds the main menu as a set of QActions, keeps their enabled state current, and shows the bar
 * over the window only while it is used. build() creates the items through addItem(), which also
 * collects them in m_items, the list that validation, lookup and the window's shortcuts work from.
 * A chosen item passes through itemTriggered(), which asks the validator again, hands the command
 * to the dispatcher and then revalidates all items. attachToWindow() gives the bar to the window
 * and installs the event filter, through which Alt, F10, resizing and showing or hiding the window
 * reach this object.
 */
#include "shell/DQMainMenu.h"

#include "platform/DQLocalizedStrings.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

namespace {

QString text(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

} // namespace

// The bar starts without a parent and is owned by m_ownedMenuBar; m_menuBar only watches it and
// turns null if someone else deletes it. build() needs the bar, so it comes last.
DQMainMenu::DQMainMenu(QObject *parent) : QObject(parent), m_ownedMenuBar(std::make_unique<QMenuBar>())
{
    m_menuBar = m_ownedMenuBar.get();
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    // Our own bar in the window: a desktop's global menu would take it away from the window.
    m_menuBar->setNativeMenuBar(false);
    build();
}

// There are three cases: a bar never attached is freed by the unique_ptr, an attached one is
// deleted here, and one that already went with its window has left m_menuBar null.
DQMainMenu::~DQMainMenu()
{
    // The window may still hold the bar; its items are ours and go with us, and so does the bar.
    if (!m_ownedMenuBar && m_menuBar)
        delete m_menuBar.data();
}

// The item is a child of this object and not of the menu it appears in, so it lives as long as
// DQMainMenu. Its object name serves both as the key for item() and as the command given to the
// dispatcher. Items made before attachToWindow() get onto the window there; one made later has to
// be added to the window by its creator, as addDebugMenu() does.
QAction *DQMainMenu::addItem(QMenu *menu, const QString &action, int tag, const QString &titleKey,
                             const QKeySequence &keys)
{
    auto *item = new QAction(text(titleKey), this);
    item->setObjectName(action);
    item->setData(tag);
    item->setShortcut(keys);
    // Shortcuts act in the main window, whichever of its widgets has the focus.
    item->setShortcutContext(Qt::WindowShortcut);
    connect(item, &QAction::triggered, this, [this, item] { itemTriggered(item); });
    menu->addAction(item);
    m_items.append(item);
    return item;
}

// The order of the calls is the order on screen and in m_items.
void DQMainMenu::build()
{
    // For the menus that sit directly in the bar: each validates its items just before it opens,
    // and checks after closing whether the bar can go.
    const auto addMenu = [this](const QString &titleKey, const QString &name) {
        QMenu *menu = m_menuBar->addMenu(text(titleKey));
        menu->setObjectName(name);
        connect(menu, &QMenu::aboutToShow, this, &DQMainMenu::validateItems);
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // Moving from one menu to the next hides the first before the next shows.
            QTimer::singleShot(0, this, &DQMainMenu::hideBarUnlessInUse);
        });
        return menu;
    };
    // An empty key sequence, for items without a shortcut.
    const QKeySequence none;

    QMenu *application = addMenu(QStringLiteral("MenuTitle_Dupliqa"), QStringLiteral("DupliqaMenu"));
    // Several items share TagNone, so the tag cannot tell them apart; actionName() can.
    addItem(application, QStringLiteral("showAboutPanel"), TagNone, QStringLiteral("MenuItemTitle_AboutDupliqa"), none);
    application->addSeparator();
    addItem(application, QStringLiteral("showPreferences"), TagNone, QStringLiteral("MenuItemTitle_Preferences"),
            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    application->addSeparator();
    addItem(application, QStringLiteral("terminate"), TagNone, QStringLiteral("MenuItemTitle_QuitDupliqa"),
            QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *file = addMenu(QStringLiteral("MenuTitle_File"), QStringLiteral("FileMenu"));
    addItem(file, QStringLiteral("newScan"), TagNewScan, QStringLiteral("MenuItemTitle_NewScan"),
            QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(file, QStringLiteral("openFile"), TagOpenPanel, QStringLiteral("MenuItemTitle_AddFolder"),
            QKeySequence(Qt::CTRL | Qt::Key_O));
    // Made directly in the File menu, without the handler for closing: File stays open while this
    // submenu is shown, and its own closing triggers the check on the bar.
    QMenu *favorites = file->addMenu(text(QStringLiteral("MenuTitle_ScanFolder")));
    favorites->setObjectName(QStringLiteral("ScanFolderMenu"));
    connect(favorites, &QMenu::aboutToShow, this, &DQMainMenu::validateItems);
    struct Favorite
    {
        const char *action;
        const char *titleKey;
        QKeySequence keys;
    };
    const Favorite favoriteItems[] = {
        {"scanHomeFolder", "MenuItemTitle_HomeFolder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
        {"scanDesktop", "MenuItemTitle_Desktop", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {"scanDocuments", "MenuItemTitle_Documents", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"scanDownloads", "MenuItemTitle_Downloads", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
        {"scanMusic", "MenuItemTitle_Music", none},
        {"scanMovies", "MenuItemTitle_Movies", none},
        {"scanPictures", "MenuItemTitle_Pictures", none},
    };
    // Tags follow the row order: the first row, scanHomeFolder, gets 231 and the seventh,
    // scanPictures, gets 237, which is TagFavoritesLast. Moving a row changes its tag, and an
    // eighth would run past the end of the range.
    int favoriteTag = TagFavoritesFirst;
    for (const Favorite &favorite : favoriteItems) {
        addItem(favorites, QString::fromLatin1(favorite.action), favoriteTag++, QString::fromLatin1(favorite.titleKey),
                favorite.keys);
    }
    addItem(file, QStringLiteral("rescan"), TagRescan, QStringLiteral("MenuItemTitle_Rescan"),
            QKeySequence(Qt::CTRL | Qt::Key_R));
    file->addSeparator();
    addItem(file, QStringLiteral("exportSelectedDupes"), TagExportDuplicates,
            QStringLiteral("MenuItemTitle_ExportSelectedDuplicates"), QKeySequence(Qt::CTRL | Qt::Key_E));

    QMenu *edit = addMenu(QStringLiteral("MenuTitle_Edit"), QStringLiteral("EditMenu"));
    addItem(edit, QStringLiteral("searchAction"), TagSearchField, QStringLiteral("MenuItemTitle_Find"),
            QKeySequence(Qt::CTRL | Qt::Key_F));
    edit->addSeparator();
    addItem(edit, QStringLiteral("autoCollect"), TagAutoCollect, QStringLiteral("MenuItemTitle_AutoSelectDuplicates"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    addItem(edit, QStringLiteral("collectDuplicatesOfFolder"), TagCollectFilesAtPath,
            QStringLiteral("MenuItemTitle_SelectAllDuplicatesIn"), none);
    addItem(edit, QStringLiteral("keepAllMostRecentFiles"), TagKeepMostRecent,
            QStringLiteral("MenuItemTitle_KeepNewestFiles"), none);
    addItem(edit, QStringLiteral("keepAllOldestFiles"), TagKeepOldest, QStringLiteral("MenuItemTitle_KeepOldestFiles"),
            none);
    addItem(edit, QStringLiteral("putAllFilesBack"), TagPutAllBack, QStringLiteral("MenuItemTitle_DeselectAll"), none);

    QMenu *view = addMenu(QStringLiteral("MenuTitle_View"), QStringLiteral("ViewMenu"));
    addItem(view, QStringLiteral("showResultsAction"), TagShowResults, QStringLiteral("MenuItemTitle_ShowResults"),
            QKeySequence(Qt::CTRL | Qt::Key_Return));
    addItem(view, QStringLiteral("backToScanAction"), TagBackToScan, QStringLiteral("MenuItemTitle_BackToScan"),
            QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    addItem(view, QStringLiteral("showCollector"), TagShowCollector,
            QStringLiteral("MenuItemTitle_ShowSelectedDuplicates"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    view->addSeparator();
    addItem(view, QStringLiteral("toggleFullScreen"), TagEnterFullscreen,
            QStringLiteral("MenuItemTitle_EnterFullScreen"), QKeySequence(Qt::Key_F11));

    QMenu *windowMenu = addMenu(QStringLiteral("MenuTitle_Window"), QStringLiteral("WindowMenu"));
    addItem(windowMenu, QStringLiteral("performMiniaturize"), TagNone, QStringLiteral("MenuItemTitle_Minimize"),
            QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu *help = addMenu(QStringLiteral("MenuTitle_Help"), QStringLiteral("HelpMenu"));
    addItem(help, QStringLiteral("FAQAction"), TagNone, QStringLiteral("MenuItemTitle_DupliqaHelp"),
            QKeySequence(Qt::Key_F1));
    addItem(help, QStringLiteral("showWelcomeTutorial"), TagNone, QStringLiteral("MenuItemTitle_ShowWelcomeTutorial"),
            none);
    help->addSeparator();
    addItem(help, QStringLiteral("requestFeatureAction"), TagNone, QStringLiteral("MenuItemTitle_SuggestFeature"),
            none);
    addItem(help, QStringLiteral("supportAction"), TagNone, QStringLiteral("MenuItemTitle_ContactSupport"), none);
}

// Read from the bar itself, so the Debug menu is included once it has been added, while submenus
// such as ScanFolderMenu are not. The list is empty when the bar is gone.
QList<QMenu *> DQMainMenu::menus() const
{
    QList<QMenu *> menus;
    if (!m_menuBar)
        return menus;
    for (QAction *action : m_menuBar->actions()) {
        if (QMenu *menu = action->menu())
            menus.append(menu);
    }
    return menus;
}

// Compares the exact object name and returns the first match. The item stays owned by this object.
QAction *DQMainMenu::item(const QString &action) const
{
    for (QAction *item : m_items) {
        if (item->objectName() == action)
            return item;
    }
    return nullptr;
}

QList<QAction *> DQMainMenu::items() const
{
    return m_items;
}

// A null item gives the same answer as an item without a tag of its own.
int DQMainMenu::tag(const QAction *item)
{
    return item ? item->data().toInt() : TagNone;
}

QString DQMainMenu::actionName(const QAction *item)
{
    return item ? item->objectName() : QString();
}

// Validates at once, because the answer for an item may depend on whether its hook is filled in.
void DQMainMenu::setWindowHooks(WindowHooks hooks)
{
    m_windowHooks = std::move(hooks);
    validateItems();
}

// The test for a missing validator comes first, since calling an empty std::function throws.
void DQMainMenu::validateItems()
{
    for (QAction *item : m_items)
        item->setEnabled(!m_validator || m_validator(item));
}

// Called for a click and for a shortcut alike. The command goes out only if the validator still
// agrees at this moment.
void DQMainMenu::itemTriggered(QAction *item)
{
    // The state may have moved on since the item was last validated (a shortcut fires without asking).
    if (m_validator && !m_validator(item)) {
        // Corrects the outdated state of this item and drops the command without reaching the
        // dispatcher.
        item->setEnabled(false);
        return;
    }
    // The dispatcher gets the command's name and the item as its sender; its answer is not used,
    // so the items are validated again whether or not anything was performed.
    if (m_dispatcher)
        m_dispatcher(item->objectName(), item);
    // Whatever the command changed, the next shortcut sees it.
    validateItems();
}

// Later calls return the menu made by the first, so neither the menu nor its item can appear
// twice.
QMenu *DQMainMenu::addDebugMenu()
{
    if (m_debugMenu)
        return m_debugMenu;
    m_debugMenu = m_menuBar->addMenu(QStringLiteral("Debug"));
    m_debugMenu->setObjectName(QStringLiteral("DebugMenu"));
    connect(m_debugMenu, &QMenu::aboutToShow, this, &DQMainMenu::validateItems);
    connect(m_debugMenu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, &DQMainMenu::hideBarUnlessInUse); });
    QAction *analytics = addItem(m_debugMenu, QStringLiteral("showAnalyticsWindow"), TagNone, QString(), {});
    // The title is fixed text rather than a translated one, so it is set here and not through a
    // title key.
    analytics->setText(QStringLiteral("Analytics"));
    // attachToWindow() hands over only the items that exist when it runs. If no window is attached
    // yet, it picks this one up later from m_items.
    if (m_window)
        m_window->addAction(analytics);
    validateItems();
    return m_debugMenu;
}

// May be called again to move the menu to another window; a null window or the current one changes
// nothing.
void DQMainMenu::attachToWindow(QWidget *window)
{
    if (!window || m_window == window)
        return;
    // The old window has to let go of the items first, or the shortcuts would go on working there
    // as well.
    if (m_window) {
        m_window->removeEventFilter(this);
        for (QAction *item : m_items)
            m_window->removeAction(item);
    }
    m_window = window;
    // On the first call release() passes ownership from the unique_ptr to the window, so the bar
    // is not deleted twice. On later calls the unique_ptr is empty and the bar simply changes its
    // parent.
    QMenuBar *bar = m_ownedMenuBar ? m_ownedMenuBar.release() : m_menuBar.data();
    bar->setParent(window);
    // An explicitly hidden child stays hidden when its parent is shown, so the bar does not come
    // up along with the window.
    bar->hide();
    // The window is the widget the shortcuts belong to, whether or not the bar is up.
    window->addActions(m_items);
    window->installEventFilter(this);
    validateItems();
}

// No layout manages the bar, so its place is set by hand: with a window 900 wide and a size hint
// 24 high it covers 900 by 24 at the top left corner.
void DQMainMenu::placeBar()
{
    if (!m_window || !m_menuBar)
        return;
    m_menuBar->setGeometry(0, 0, m_window->width(), m_menuBar->sizeHint().height());
}

void DQMainMenu::revealMenuBar()
{
    if (!m_menuBar)
        return;
    // State and position may be out of date after a time hidden, so both are brought up to date
    // before the bar shows.
    validateItems();
    placeBar();
    m_menuBar->show();
    // The bar overlaps the window's own content and has to lie above its sibling widgets.
    m_menuBar->raise();
    const QList<QMenu *> shown = menus();
    if (!shown.isEmpty())
        m_menuBar->setActiveAction(shown.first()->menuAction());
}

// Runs from a zero timer after a menu closes. Going from File to Edit, File closes and starts the
// timer, Edit opens, and the check then finds Edit visible and leaves the bar up. When Edit closes
// with nothing following it, no menu is visible and the bar goes.
void DQMainMenu::hideBarUnlessInUse()
{
    if (!m_menuBar || !m_window || !m_menuBar->isVisible())
        return;
    // Checked once the event loop has turned: a move to the next menu has opened it by now.
    for (QMenu *menu : menus()) {
        if (menu->isVisible())
            return;
    }
    m_menuBar->hide();
}

// Returning true keeps an event from the window, which happens only for F10 and for Alt alone; the
// others are passed on after being looked at.
bool DQMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // Adding folders asks whether the window is shown.
        validateItems();
        break;
    case QEvent::Resize:
        // A hidden bar can wait, since revealMenuBar() places it before showing it.
        if (m_menuBar && m_menuBar->isVisible())
            placeBar();
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Each fresh key press decides anew: Alt by itself sets the flag, while Ctrl held with
        // Alt, or F pressed after Alt, clears it. Alt's own modifier is masked out so that it does
        // not count as a second key. Repeats from holding Alt down leave the flag alone.
        if (!key->isAutoRepeat())
            m_altAlone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            revealMenuBar();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Acts on the release, because only then is it known that Alt was not the start of a
        // combination.
        if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
            m_altAlone = false;
            // Alt alone again puts the bar away, as it brought it.
            if (m_menuBar && m_menuBar->isVisible())
                m_menuBar->hide();
            else
                revealMenuBar();
            return true;
        }
        break;
    }
    // A click with Alt held, or losing the focus as in Alt+Tab, means Alt was used for something
    // else, so its release must not bring up the bar.
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        m_altAlone = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
