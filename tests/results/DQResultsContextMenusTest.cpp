/*
 * Drives the context menus of the three results tables from the outside. A scan fills a store, the
 * fixture builds models, tables and menu handlers over it, and the tests send right clicks, find
 * items by their tag and trigger them. Items are validated when a menu opens, so a test changes
 * state first and then clicks again. Marking runs on a queue, so marks and groups are read only
 * after settling. Opened folders, started programs, scripts and log lines end in recorders, and
 * those installed globally must be taken off again before what they write to is gone.
 */
#include "results/DQResultsContextMenus.h"

#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQIgnoreList.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQNodeType.h"
#include "platform/DQDesktopEntryLauncher.h"
#include "platform/DQFakeXdgFolders.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQScriptHost.h"
#include "platform/ui/DQFileManagerReveal.h"
#include "results/DQFilesModel.h"
#include "results/DQGroupSort.h"
#include "results/DQGroupsModel.h"
#include "results/DQMarkingActions.h"
#include "results/DQMenuTableView.h"
#include "results/DQMetaGroupsModel.h"
#include "results/DQPathControl.h"
#include "results/DQResultsModelsTestSupport.h"
#include "results/DQResultsTargets.h"
#include "selection/DQSelectingController.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dqresultstest;

namespace {

// The files table shows its grouping-row menu for grouping rows, as the browser tells it to.
class GroupingRowsDelegate : public DQMenuTableViewDelegate
{
public:
    // Only a reference is kept, so the model has to outlive the delegate; the fixture declares the
    // model first for that.
    explicit GroupingRowsDelegate(const DQFilesModel &files) : m_files(files) {}
    bool tableView(DQMenuTableView *table, int row) override
    {
        // False is returned only for a grouping row of the files table, which is how that row gets
        // the grouping-row menu. The other tables, ordinary file rows and a click below the last
        // row (-1) all give true.
        return table->identifier() != QLatin1String("filesTable") || row < 0 || !m_files.isGroupingRow(row);
    }
    bool areMultipleGroupsSelectedInTableView() override { return m_files.groups().size() > 1; }
    void showQuickLook() override {}
    void switchFileSelectionAction(QObject *) override {}

private:
    const DQFilesModel &m_files;
};

// Fixture with the three tables in a shown window over a scanned store. Files and groups are the
// store's own objects, so a flag or path that a test sets on a file is what the menus see at the
// next right click.
class ContextMenusTest : public ScannedTreeTest
{
protected:
    void SetUp() override
    {
        // A scan that fails ends SetUp here, before build(), so the members below may still be
        // null when TearDown runs.
        ASSERT_NO_FATAL_FAILURE(scan(writeSortTree, 4));
        // Set before build(), so that the groups model starts out with this order.
        m_settings.preferences->setSortKey(DQGroupSort::ByName);
        m_settings.preferences->setSortDirection(true);
        build();
    }

    // Builds from the store outwards: models, tables, targets over both, marking over the targets,
    // and last the menus, which refer to most of the others. It is apart from SetUp so that a
    // fixture with another tree can scan first and then call it.
    void build()
    {
        m_categoriesModel = std::make_unique<DQMetaGroupsModel>(m_store);
        m_groupsModel = std::make_unique<DQGroupsModel>(m_store, *m_settings.preferences);
        m_filesModel = std::make_unique<DQFilesModel>(m_store);
        m_window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(m_window.get());
        m_categories = new DQMenuTableView(QStringLiteral("catsTable"));
        m_groups = new DQMenuTableView(QStringLiteral("groupsTable"));
        m_files = new DQMenuTableView(QStringLiteral("filesTable"));
        m_categories->setModel(m_categoriesModel.get());
        m_groups->setModel(m_groupsModel.get());
        m_files->setModel(m_filesModel.get());
        for (DQMenuTableView *table : {m_categories, m_groups, m_files}) {
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // Adding a table to the layout makes the window its parent and owner, which is why the
            // tables are kept as raw pointers.
            layout->addWidget(table);
        }
        m_delegate = std::make_unique<GroupingRowsDelegate>(*m_filesModel);
        m_files->setDelegate(m_delegate.get());
        m_window->resize(1100, 600);
        // The tables need a real layout before rightClick() can ask them where a row lies.
        m_window->show();

        // The tables and models are handed over in pairs; the targets read selections and clicked
        // rows from them, so both must stay in place as long as the menus are in use.
        m_targets = std::make_unique<DQResultsTargets>(DQResultsTargets::Tables{m_categories, m_categoriesModel.get(),
                                                                                m_groups, m_groupsModel.get(), m_files,
                                                                                m_filesModel.get()},
                                                       m_store);
        m_selecting = std::make_shared<DQSelectingController>();
        m_marking = std::make_unique<DQMarkingActions>(*m_targets, m_selecting, m_window.get());
        // Backed by the test's own defaults, so that a second list made over the same defaults can
        // show what was saved.
        m_ignoreList = std::make_unique<DQIgnoreList>(m_settings.defaults, DQIgnoreList::bundledResourcePath());
        // No bus here: a reveal opens the folder that holds the item, which the test records.
        m_reveal = std::make_unique<DQFileManagerReveal>(QDBusConnection(QStringLiteral("no-bus")));
        m_reveal->setFolderOpener([this](const QUrl &folder) {
            m_openedFolders << folder.toLocalFile();
            // Returning true reports the folder as opened, though nothing is shown on screen.
            return true;
        });
        m_menus = std::make_unique<DQResultsContextMenus>(*m_targets, *m_marking, m_selecting, m_window.get());
        m_menus->setIgnoreList(m_ignoreList.get());
        m_menus->setFileManagerReveal(m_reveal.get());
        m_menus->installMenus();
    }

    void TearDown() override
    {
        // The popup is hidden first, as it belongs to the menus object that is destroyed next.
        closeMenu();
        m_menus.reset();
        // The null check covers a SetUp that ended before build(). Otherwise the queue must run
        // dry before the members its work may touch are destroyed.
        ASSERT_TRUE(dqtest::spinUntil([&] { return !m_selecting || !m_selecting->isBusy(); }));
        // A test that stops early on a failed ASSERT would otherwise leave a sink behind that
        // writes to its dead locals.
        DQLog::setSinkForTesting(nullptr);
    }

    // As the browser does: across a reset each table selects its rows again by key, or its first row
    // when none of them is listed any more, and the files table follows the groups table.
    void keepSelectionsAcrossResets()
    {
        auto keep = [this](DQMenuTableView *table, auto *model, std::function<void()> after) {
            // One list shared by both handlers below. It holds shared pointers, so the nodes stay
            // alive across the reset and a new node cannot take an old one's address and be
            // mistaken for it.
            auto keys = std::make_shared<QList<std::shared_ptr<DQNode>>>();
            // The keys have to be read before the reset, because the selection model drops its
            // selection with it. The table is the connection's context, so the handler goes when
            // the table does.
            QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, table, [table, model, keys] {
                keys->clear();
                for (const QModelIndex &index : table->selectionModel()->selectedRows())
                    keys->append(model->keyAt(index.row()));
            });
            QObject::connect(model, &QAbstractItemModel::modelReset, table, [table, model, keys, after] {
                QList<int> rows;
                for (const std::shared_ptr<DQNode> &key : std::as_const(*keys)) {
                    // A key that is no longer listed has a negative row and is left out; the rest
                    // are selected wherever they are now.
                    if (model->rowOfKey(key.get()) >= 0)
                        rows << model->rowOfKey(key.get());
                }
                // With none of the keys left, the row at rowCount() - 1 is taken, which in a list
                // of one is the only row. An empty model selects nothing.
                if (rows.isEmpty() && model->rowCount() > 0)
                    rows << model->rowCount() - 1;
                // Select without Clear adds row by row, so that several rows end up selected
                // together.
                for (int row : rows)
                    table->selectionModel()->select(model->index(row, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                if (after)
                    after();
            });
        };
        // The files model is refilled only after the groups' rows are selected again, because
        // selectedGroups() reads that selection. Its own reset then runs the second pair of
        // handlers.
        keep(m_groups, m_groupsModel.get(), [this] { m_filesModel->setGroups(m_targets->selectedGroups()); });
        keep(m_files, m_filesModel.get(), {});
    }

    // Shows the groups at these rows in the files table, as the browser does for a selection.
    void selectGroupRows(const QList<int> &rows)
    {
        // Cleared first, as the loop only adds rows and an earlier test step may have left some
        // selected.
        m_groups->selectionModel()->clearSelection();
        for (int row : rows)
            m_groups->selectionModel()->select(m_groupsModel->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Nothing connects the groups table's selection to the files model here, so it is passed
        // on by hand. Two or more groups give the files table grouping rows; with one group, row 0
        // is already a file.
        m_filesModel->setGroups(m_targets->selectedGroups());
    }

    void showGroup(const QString &name)
    {
        const int row = m_groupsModel->rowOfKey(groupNamed(name).get());
        // A fatal assertion leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_GE(row, 0);
        selectGroupRows({row});
    }

    int rowOfFile(const QString &fileName) const
    {
        for (int row = 0; row < m_filesModel->rowCount(); ++row) {
            const std::shared_ptr<DQFile> file = m_filesModel->fileAt(row);
            if (file && file->path().endsWith(fileName))
                return row;
        }
        ADD_FAILURE() << "no row for " << qPrintable(fileName);
        return -1;
    }

    // A right click on the row (below the last row for -1): the menu it opened, validated.
    QMenu *rightClick(DQMenuTableView *table, int row)
    {
        // A popup still open from an earlier click could be taken for the new one by
        // activePopupWidget() below.
        closeMenu();
        // For -1 the point is 3 pixels above the viewport's lower edge, which is an empty spot
        // only as long as the rows do not fill the table's height.
        const QPoint point = row >= 0 ? table->visualRect(table->model()->index(row, 0)).center()
                                      : QPoint(5, table->viewport()->height() - 3);
        // Only the context-menu event is sent, with no mouse press before it, so the click does
        // not change the table's selection. Tests rely on this to click a row outside the selected
        // ones.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table->viewport()->mapToGlobal(point));
        QApplication::sendEvent(table->viewport(), &event);
        // sendEvent() returns once the event is handled, so the menu must already be up without
        // blocking. If none came up, the result is null.
        m_openMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return m_openMenu;
    }

    void closeMenu()
    {
        if (m_openMenu)
            m_openMenu->hide();
        m_openMenu = nullptr;
    }

    static QAction *item(QMenu *menu, int tag)
    {
        for (QAction *action : menu->actions()) {
            // Separators are passed over because their empty data would read as 0. Submenus are
            // not searched, so the items under Open With have to be reached through their own
            // menu.
            if (!action->isSeparator() && action->data().toInt() == tag)
                return action;
        }
        ADD_FAILURE() << "no item " << tag;
        return nullptr;
    }

    // The menu's items as "title", with "-" for a separator and "(off)" after a disabled item.
    static QStringList itemTexts(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                texts << QStringLiteral("-");
            else
                texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return texts;
    }

    // Lets the marking queue finish and its changes reach the main thread.
    void settle()
    {
        // An idle queue is not enough: its changes still travel to the main thread as events,
        // which the short spin after it delivers.
        ASSERT_TRUE(dqtest::spinUntil([&] { return !m_selecting->isBusy(); }));
        dqtest::spinFor(std::chrono::milliseconds(20));
    }

    // Members are destroyed from the bottom up, so this order matters: the menus go before the
    // marking, targets and reveal they use, and the window with its tables goes before the models
    // those tables show.
    std::unique_ptr<DQMetaGroupsModel> m_categoriesModel;
    std::unique_ptr<DQGroupsModel> m_groupsModel;
    std::unique_ptr<DQFilesModel> m_filesModel;
    std::unique_ptr<QWidget> m_window;
    DQMenuTableView *m_categories = nullptr;
    DQMenuTableView *m_groups = nullptr;
    DQMenuTableView *m_files = nullptr;
    std::unique_ptr<GroupingRowsDelegate> m_delegate;
    std::unique_ptr<DQResultsTargets> m_targets;
    std::shared_ptr<DQSelectingController> m_selecting;
    std::unique_ptr<DQMarkingActions> m_marking;
    std::unique_ptr<DQIgnoreList> m_ignoreList;
    std::unique_ptr<DQFileManagerReveal> m_reveal;
    std::unique_ptr<DQResultsContextMenus> m_menus;
    // Becomes null by itself if the menu is deleted, so closeMenu() does not touch a dead one.
    QPointer<QMenu> m_openMenu;
    QStringList m_openedFolders;
};

const QList<int> kCategoryTags{101, 102, 1011, 1012};
const QList<int> kGroupTags{111, 112, 113, 1111, 1112};
// Only the items that share one rule. 122 and 123 depend on the file's mark, 125 on what can open
// it, and 127 and 128 on the clicked path element, so they are checked one by one.
const QList<int> kPlainFileTags{121, 124, 126, 129};

TEST_F(ContextMenusTest, categoryItemsNeedAClickedCategoryAndListedGroups)
{
    QMenu *menu = rightClick(m_categories, 0);
    ASSERT_EQ(menu, m_menus->categoriesMenu());
    for (int tag : kCategoryTags)
        EXPECT_TRUE(item(menu, tag)->isEnabled()) << tag;

    // The scanned tree gives no groups in this category, so the list is empty while a category is
    // still clicked.
    m_groupsModel->setCategory(DQMetaGroupIDArchives);
    ASSERT_EQ(m_groupsModel->rowCount(), 0);
    menu = rightClick(m_categories, 0);
    for (int tag : kCategoryTags)
        EXPECT_FALSE(item(menu, tag)->isEnabled()) << "no groups listed, " << tag;

    // Groups are listed again, so that the missing row is the only reason left for the items to be
    // off.
    m_groupsModel->setCategory(DQMetaGroupIDAllFiles);
    menu = rightClick(m_categories, -1);
    for (int tag : kCategoryTags)
        EXPECT_FALSE(item(menu, tag)->isEnabled()) << "no row clicked, " << tag;
}

TEST_F(ContextMenusTest, groupItemsNeedAClickedGroupRowOrGroupingRow)
{
    QMenu *menu = rightClick(m_groups, 1);
    ASSERT_EQ(menu, m_menus->groupsMenu());
    for (int tag : kGroupTags)
        EXPECT_TRUE(item(menu, tag)->isEnabled()) << tag;

    menu = rightClick(m_groups, -1);
    for (int tag : kGroupTags)
        EXPECT_FALSE(item(menu, tag)->isEnabled()) << "no row clicked, " << tag;

    // It takes two groups for the files table to show grouping rows; row 0 is then the first
    // group's heading.
    selectGroupRows({0, 1});
    ASSERT_TRUE(m_filesModel->isGroupingRow(0));
    menu = rightClick(m_files, 0);
    ASSERT_EQ(menu, m_menus->groupingRowMenu());
    for (int tag : kGroupTags)
        EXPECT_TRUE(item(menu, tag)->isEnabled()) << "grouping row, " << tag;
}

TEST_F(ContextMenusTest, fileItemsFollowTheFilesMarksAndFlags)
{
    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("Banana")));
    const int row = 0;
    const std::shared_ptr<DQFile> file = m_filesModel->fileAt(row);
    ASSERT_TRUE(file);
    // Set by hand, as no path control is clicked here; the name "alpha" ends up in the titles of
    // 127 and 128 below.
    m_marking->setCurrentClickedPathComponent(
        DQPathComponent(QStringLiteral("/x/alpha"), QStringLiteral("alpha"), 0, DQIconSource()));

    struct Case
    {
        const char *what;
        bool marked;
        bool forbidden;
        bool goneOutside;
        bool plain, mark, unmark, insideShown;
    };
    // The mark decides between 122 and 123. A forbidden file loses both and the two items about
    // copies inside a folder, but keeps the plain ones. The last row is marked as well, to show
    // that being gone outside overrides the mark: everything goes off.
    const Case cases[] = {
        {"unmarked", false, false, false, true, true, false, true},
        {"marked", true, false, false, true, false, true, true},
        {"forbidden to remove", false, true, false, true, false, false, false},
        {"removed outside", true, false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        // Set straight on the file, not through the marking queue, so the state is there at once
        // and needs no settling before the click.
        file->setNeedToRemove(c.marked);
        file->setRemoveForbidden(c.forbidden);
        file->setWasRemovedOutside(c.goneOutside);
        QMenu *menu = rightClick(m_files, row);
        ASSERT_EQ(menu, m_menus->filesMenu()) << c.what;
        for (int tag : kPlainFileTags)
            EXPECT_EQ(item(menu, tag)->isEnabled(), c.plain) << c.what << ", " << tag;
        EXPECT_EQ(item(menu, 122)->isEnabled(), c.mark) << c.what;
        EXPECT_EQ(item(menu, 123)->isEnabled(), c.unmark) << c.what;
        for (int tag : {127, 128}) {
            // These two are hidden when they do not apply, while the other items stay visible and
            // are only disabled.
            EXPECT_EQ(item(menu, tag)->isVisible(), c.insideShown) << c.what << ", " << tag;
            EXPECT_EQ(item(menu, tag)->isEnabled(), c.insideShown) << c.what << ", " << tag;
        }
        if (c.insideShown) {
            EXPECT_EQ(item(menu, 127)->text(), QStringLiteral("Mark All Copies Inside “alpha”"));
            EXPECT_EQ(item(menu, 128)->text(), QStringLiteral("Keep All Copies Inside “alpha”"));
        }
    }
    // The file is plain again, so the clicks below are judged by the missing row alone.
    file->setNeedToRemove(false);
    file->setRemoveForbidden(false);
    file->setWasRemovedOutside(false);

    // Nothing clicked: every file item is off.
    QMenu *menu = rightClick(m_files, -1);
    for (int tag : kPlainFileTags + QList<int>{122, 123, 125})
        EXPECT_FALSE(item(menu, tag)->isEnabled()) << "no row, " << tag;
}

TEST_F(ContextMenusTest, thePhotoLibraryItemIsOnlyThereForTheCurrentLibrarysItems)
{
    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("Banana")));
    const std::shared_ptr<DQFile> file = m_filesModel->fileAt(0);
    // Whether the item is shown depends on the library's type; whether it is enabled depends on
    // the file still being there. That is why the last case is shown but disabled.
    const struct
    {
        const char *what;
        int libraryType; // 0: in no library
        bool goneOutside;
        bool shown, enabled;
    } cases[] = {
        {"a plain folder's file", 0, false, false, false},
        {"an older photo library", DQNodeTypeIPhotoLibrary, false, false, false},
        {"the current photo library", DQNodeTypeCurrentIPhotoLibrary, false, true, true},
        {"the current library, removed outside", DQNodeTypeCurrentIPhotoLibrary, true, true, false},
    };
    for (const auto &c : cases) {
        // Stays null for type 0, and the file then has no root folder. It is declared outside the
        // if so that the library is still alive when the menu is opened.
        std::shared_ptr<DQNode> library;
        if (c.libraryType) {
            library = DQFolder::create(QStringLiteral("/Pictures/Library"), QStringLiteral("Library"), 0);
            library->setType(c.libraryType);
        }
        file->setRootFolder(library);
        file->setWasRemovedOutside(c.goneOutside);
        QAction *reveal = item(rightClick(m_files, 0), 1211);
        EXPECT_EQ(reveal->isVisible(), c.shown) << c.what;
        EXPECT_EQ(reveal->isEnabled(), c.enabled) << c.what;
    }
    // The library objects of the loop are not part of the store, so the file must not go on
    // pointing to one.
    file->setRootFolder(nullptr);
    file->setWasRemovedOutside(false);
}

TEST_F(ContextMenusTest, openWithIsOffForFoldersAndApplicationBundles)
{
    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("Banana")));
    const std::shared_ptr<DQFile> file = m_filesModel->fileAt(0);
    const QString realPath = file->path();
    const struct
    {
        const char *what;
        QString path;
        bool enabled;
    } cases[] = {
        {"a file", realPath, true},
        {"a folder", m_tree.filePath(QStringLiteral("root/alpha")), false},
        {"an application bundle", m_tree.filePath(QStringLiteral("root/Tool.APP")), false},
    };
    for (const auto &c : cases) {
        // Only the path changes while the node stays an ordinary file, so the menu has to judge by
        // the path. The bundle's ending is in capitals and must be refused just the same.
        file->setPath(c.path);
        QAction *openWith = item(rightClick(m_files, 0), 125);
        EXPECT_EQ(openWith->isEnabled(), c.enabled) << c.what;
        // A disabled item must have no submenu either, so that no list of applications is attached
        // to it.
        EXPECT_EQ(openWith->menu() != nullptr, c.enabled) << c.what;
    }
    file->setPath(realPath);
}

// Adds application folders of its own and a starter that records command lines, so that Open and
// Open With can be triggered without running a program.
class OpenWithTest : public ContextMenusTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as it builds the menus; the folders and the starter only have to
        // be in place before a test opens one.
        ContextMenusTest::SetUp();
        m_xdg = std::make_unique<dqtest::FakeXdgFolders>();
        DQDesktopEntryLauncher::setStarterForTesting(
            [this](const QString &program, const QStringList &arguments, const QString &) {
                // Program and arguments become one list, so a start reads as {"run-Editor", path}.
                m_started << QStringList(program) + arguments;
                return true;
            });
    }
    void TearDown() override
    {
        // Taken off first, since the starter is global and writes to this fixture's m_started.
        DQDesktopEntryLauncher::setStarterForTesting({});
        ContextMenusTest::TearDown();
        m_xdg.reset();
    }

    // Writes an entry that handles text/plain only. Files of another kind are therefore not
    // offered these applications, which the cherry tests make use of.
    QString entry(const QString &id, const QString &name, const QByteArray &extra = {})
    {
        return dqtest::FakeXdgFolders::writeApplication(m_xdg->systemApplications(), id, name,
                                                        QStringLiteral("text/plain;"), extra);
    }

    // The Open With submenu of the first file of the group.
    QMenu *openWithMenu(const QString &group)
    {
        // ASSERT macros return void, which a function returning a menu cannot do, so the check
        // sits in a lambda. A failure leaves the lambda only; it is recorded, but the click below
        // still takes place.
        [&] { ASSERT_NO_FATAL_FAILURE(showGroup(group)); }();
        QAction *openWith = item(rightClick(m_files, 0), 125);
        return openWith ? openWith->menu() : nullptr;
    }

    std::unique_ptr<dqtest::FakeXdgFolders> m_xdg;
    QList<QStringList> m_started;
};

TEST_F(OpenWithTest, listsTheDefaultFirstThenTheOthersByNameWithVersionsForRepeatedNames)
{
    dqtest::TempTree images;
    // Larger than a menu icon on purpose: the test expects the item to offer 16 x 16 and no other
    // size.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString iconPath = images.filePath(QStringLiteral("viewer.png"));
    ASSERT_TRUE(image.save(iconPath));
    entry(QStringLiteral("org.example.Viewer.desktop"), QStringLiteral("Viewer"), "Icon=" + iconPath.toUtf8() + "\n");
    // Two entries with the same name and different versions: the list has to tell them apart.
    entry(QStringLiteral("org.one.Editor.desktop"), QStringLiteral("Editor"), "X-AppImage-Version=1.5\n");
    entry(QStringLiteral("org.two.Editor.desktop"), QStringLiteral("Editor"), "X-AppImage-Version=2.0\n");
    entry(QStringLiteral("zeta.desktop"), QStringLiteral("zeta"));
    entry(QStringLiteral("alpha.desktop"), QStringLiteral("Alpha"));
    dqtest::FakeXdgFolders::write(m_xdg->userConfig(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=org.example.Viewer.desktop\n");

    QMenu *menu = openWithMenu(QStringLiteral("apple"));
    ASSERT_TRUE(menu);
    // The default stands alone above the first separator and is not listed again. Of the two
    // editors the 1.5 one keeps the bare name and only the later one gets its version. The actions
    // are thus 0 default, 1 separator, 2 to 5 the others, 6 separator, 7 Other.
    EXPECT_EQ(itemTexts(menu),
              (QStringList{"Viewer (default)", "-", "Alpha", "Editor", "Editor (2.0)", "zeta", "-", "Other…"}));
    const QList<QAction *> items = menu->actions();
    for (int index : {0, 2, 3, 4, 5})
        EXPECT_EQ(items.at(index)->data().toInt(), 1210) << index;
    EXPECT_EQ(items.last()->data().toInt(), 1212);
    EXPECT_EQ(items.at(0)->icon().availableSizes(), QList<QSize>{QSize(16, 16)});

    const QString file = m_filesModel->fileAt(0)->path();
    // The item carries the file's path and the entry's location itself, so the trigger does not
    // have to find out again which row was clicked.
    const QVariantMap represented = items.at(4)->property("representedObject").toMap();
    EXPECT_EQ(represented.value(QStringLiteral("FilePath")).toString(), file);
    EXPECT_TRUE(represented.value(QStringLiteral("AppURL")).toUrl().toLocalFile().endsWith("org.two.Editor.desktop"));

    items.at(4)->trigger();
    // The name run-Editor does not tell which of the two Editor entries was used; the AppURL check
    // above does that.
    const QList<QStringList> expected{QStringList{QStringLiteral("run-Editor"), file}};
    EXPECT_EQ(m_started, expected);
}

TEST_F(OpenWithTest, aFileNothingOpensGetsADisabledNoneAndOther)
{
    entry(QStringLiteral("org.example.Viewer.desktop"), QStringLiteral("Viewer"));
    // The group's files are .mp3, while the one installed entry handles text/plain, so the list
    // stays empty.
    QMenu *menu = openWithMenu(QStringLiteral("cherry"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(itemTexts(menu), (QStringList{"None (off)", "-", "Other…"}));
}

TEST_F(OpenWithTest, otherAsksForADesktopEntryWithoutBlockingAndOpensTheFileWithIt)
{
    // Registered for a type that the file does not have, so the entry can only be reached through
    // the dialog.
    const QString picked = dqtest::FakeXdgFolders::writeApplication(
        m_xdg->userApplications(), QStringLiteral("picked.desktop"), QStringLiteral("Picked"), QStringLiteral("x/y"));
    QMenu *menu = openWithMenu(QStringLiteral("cherry"));
    ASSERT_TRUE(menu);
    const QString file = m_filesModel->fileAt(0)->path();

    // Cancelling comes first and must start nothing; accepting then brings the total number of
    // starts to one.
    for (const bool accept : {false, true}) {
        menu->actions().last()->trigger();
        // trigger() has already returned here, so a dialog that is found and visible proves that
        // asking does not block.
        QFileDialog *dialog = m_window->findChild<QFileDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        // Only Qt's own dialog lets the test select a file and accept from code; a native one runs
        // outside Qt's widgets.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(m_xdg->userApplications()).canonicalPath());
        if (accept) {
            dialog->selectFile(picked);
            // accept() is protected in QFileDialog, so it is called by name as a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        // Carries out the closed dialog's pending deletion now. Otherwise findChild() could return
        // the old dialog in the second round.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_started.size(), accept ? 1 : 0);
    }
    const QList<QStringList> expected{QStringList{QStringLiteral("run-Picked"), file}};
    EXPECT_EQ(m_started, expected);
}

TEST_F(ContextMenusTest, excludingAFileSavesTheRuleUnmarksItAndDropsItsGroupWhenTooFewWouldStay)
{
    int posted = 0;
    QObject observer;
    DQNotificationCenter::defaultCenter().addObserver(DQResultsContextMenus::itemsAddedToIgnoreListNotification,
                                                      nullptr, &observer, [&](const DQNotification &) { ++posted; });
    // Excluding one file of apple leaves too few copies for a group; Banana has enough left to
    // stay.
    const struct
    {
        const char *group;
        bool groupGoes;
    } cases[] = {{"apple", true}, {"Banana", false}};
    for (const auto &c : cases) {
        const std::shared_ptr<DQGroup> group = groupNamed(QString::fromLatin1(c.group));
        ASSERT_NO_FATAL_FAILURE(showGroup(QString::fromLatin1(c.group)));
        const std::shared_ptr<DQFile> file = m_filesModel->fileAt(0);
        const std::shared_ptr<DQFile> other = m_filesModel->fileAt(1);
        // Both files are marked, so that the end of the loop can compare the excluded one, which
        // loses its mark in either case, with the one that is left.
        m_selecting->selectItem(file, group, false);
        m_selecting->selectItem(other, group, true);
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_TRUE(file->needToRemove());
        // Compared as a difference, so that each exclusion has to post exactly one notification.
        const int before = posted;

        item(rightClick(m_files, 0), 129)->trigger();
        closeMenu();
        ASSERT_NO_FATAL_FAILURE(settle());

        EXPECT_EQ(posted, before + 1) << c.group;
        // A rule is a path and a switch. The file's rule belongs in the files list alone; folders
        // have the paths list.
        const QVariantMap record{{QStringLiteral("Value"), file->path()}, {QStringLiteral("Enabled"), true}};
        EXPECT_TRUE(m_ignoreList->excludeFilesList().contains(record)) << c.group;
        EXPECT_FALSE(m_ignoreList->excludePathsList().contains(record)) << c.group;
        EXPECT_FALSE(file->needToRemove()) << c.group;
        EXPECT_FALSE(m_store->allFilesHashTable().contains(file->path())) << c.group;
        EXPECT_EQ(m_store->allDuplicatesGroups().contains(group), !c.groupGoes) << c.group;
        // A group that goes takes its other members' marks with it; one that stays keeps them.
        EXPECT_EQ(other->needToRemove(), !c.groupGoes) << c.group;
    }
    // The rules were saved: the next launch reads them.
    DQIgnoreList reread(m_settings.defaults, DQIgnoreList::bundledResourcePath());
    EXPECT_EQ(reread.excludeFilesList(), m_ignoreList->excludeFilesList());
    // The handler captures the local counter by reference, so it must be gone before the test
    // returns.
    DQNotificationCenter::defaultCenter().removeObservers(&observer);
}

TEST_F(ContextMenusTest, removingTwoGroupsClearsBothTablesSelectionsAndRemovingOneKeepsThem)
{
    const std::shared_ptr<DQGroup> apple = groupNamed(QStringLiteral("apple"));
    const std::shared_ptr<DQGroup> banana = groupNamed(QStringLiteral("Banana"));
    const std::shared_ptr<DQGroup> cherry = groupNamed(QStringLiteral("cherry"));
    const int appleRow = m_groupsModel->rowOfKey(apple.get());
    const int bananaRow = m_groupsModel->rowOfKey(banana.get());
    const std::shared_ptr<DQFile> marked = apple->childrenSnapshot().front();
    // One of apple's files is marked now, to see at the end that removing its group takes the mark
    // away.
    m_selecting->selectItem(std::static_pointer_cast<DQFile>(marked), apple, false);
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(marked->needToRemove());
    // Connected only now, as the test is about how the command's own clearing works together with
    // the browser's habit of selecting again after a reset.
    keepSelectionsAcrossResets();

    // The clicked row is outside the selection: only its own group goes.
    selectGroupRows({appleRow, bananaRow});
    // Row 1, because row 0 is a grouping row while two groups are shown.
    m_files->selectionModel()->select(m_filesModel->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    item(rightClick(m_groups, m_groupsModel->rowOfKey(cherry.get())), 113)->trigger();
    closeMenu();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_FALSE(m_store->allDuplicatesGroups().contains(cherry));
    // Four groups were scanned and only cherry is gone. Apple and Banana are still listed, so the
    // reset finds their keys again and both tables keep a selection.
    EXPECT_EQ(m_store->allDuplicatesGroups().size(), 3);
    EXPECT_TRUE(m_groups->selectionModel()->hasSelection());
    EXPECT_TRUE(m_files->selectionModel()->hasSelection());

    // The clicked row is among the selected ones: all selected groups go, and both selections clear.
    selectGroupRows({m_groupsModel->rowOfKey(apple.get()), m_groupsModel->rowOfKey(banana.get())});
    m_files->selectionModel()->select(m_filesModel->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    item(rightClick(m_groups, m_groupsModel->rowOfKey(apple.get())), 113)->trigger();
    closeMenu();
    ASSERT_NO_FATAL_FAILURE(settle());
    // Both selected groups go through a click on just one of them: 3 - 2 = 1.
    EXPECT_EQ(m_store->allDuplicatesGroups().size(), 1);
    EXPECT_FALSE(marked->needToRemove()) << "a removed group's marks go first";
    // The reset selected the remaining row; the command cleared that afterwards.
    EXPECT_FALSE(m_groups->selectionModel()->hasSelection());
    EXPECT_FALSE(m_files->selectionModel()->hasSelection());
}

TEST_F(ContextMenusTest, revealingShowsTheFileOrWhatThePathElementStandsFor)
{
    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("cherry")));
    const std::shared_ptr<DQFile> file = m_filesModel->fileAt(0);
    const QString track = file->path();             // .../root/Beta/1/cherry.mp3
    const QString album = QFileInfo(track).path();  // .../root/Beta/1
    const QString artist = QFileInfo(album).path(); // .../root/Beta
    const QString root = QFileInfo(artist).path();

    item(rightClick(m_files, 0), 126)->trigger();
    closeMenu();
    // The reveal is waited for, as it need not be finished when trigger() returns.
    ASSERT_TRUE(dqtest::spinUntil([&] { return !m_openedFolders.isEmpty(); }));
    EXPECT_EQ(m_openedFolders, QStringList{album}) << "the folder holding the file";

    DQPathControl control;
    // The control stands in as the sender: with it the action takes the file from the control and
    // the element from the marking, not from a clicked row.
    control.setObjectValue(file);
    // What is revealed is seen by the folder opened around it.
    const struct
    {
        const char *what;
        DQPathComponent element;
        QString openedFolder;
    } cases[] = {
        {"a photo event: the file", DQPathComponent(QStringLiteral("event-7"), QStringLiteral("Trip"), 1, {}), album},
        {"an album in its folder", DQPathComponent(QStringLiteral("album-1"), QStringLiteral("1"), 2, {}), artist},
        {"an album elsewhere", DQPathComponent(QStringLiteral("album-2"), QStringLiteral("Other"), 2, {}), album},
        {"an artist, accents aside", DQPathComponent(QStringLiteral("artist"), QStringLiteral("Bétá"), 3, {}), root},
        {"an artist elsewhere", DQPathComponent(QStringLiteral("artist"), QStringLiteral("Gamma"), 3, {}), album},
        {"a folder: its source", DQPathComponent(QStringLiteral("/srv/shared/docs"), 0, {}),
         QStringLiteral("/srv/shared")},
    };
    for (const auto &c : cases) {
        // Emptied before each case, or the wait below would end at once on the folder opened
        // before.
        m_openedFolders.clear();
        m_marking->setCurrentClickedPathComponent(c.element);
        m_menus->revealInFinderAction(&control);
        ASSERT_TRUE(dqtest::spinUntil([&] { return !m_openedFolders.isEmpty(); })) << c.what;
        EXPECT_EQ(m_openedFolders, QStringList{c.openedFolder}) << c.what;
    }
    m_openedFolders.clear();
    m_menus->revealInFinderAction(nullptr);
    // There is no event to wait for when nothing should happen, so a late reveal is given 20 ms to
    // show itself.
    dqtest::spinFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(m_openedFolders.isEmpty());
}

// Two folders alike: one folder group.
void writeFolderTree(dqtest::TempTree &tree)
{
    for (const char *copy : {"root/a/pair", "root/b/pair"}) {
        // Both files have a twin in the other folder, yet the scan is told to expect one group:
        // the pair of folders stands for its contents.
        tree.write(QString::fromLatin1(copy) + QStringLiteral("/x.dat"), QByteArray(4000, 'x'));
        tree.write(QString::fromLatin1(copy) + QStringLiteral("/y.dat"), QByteArray(5000, 'y'));
    }
}

// Uses the same tables and menus over a tree whose only group consists of folders. SetUp leaves
// out the parent's, which would scan the other tree; TearDown is inherited.
class FolderContextMenusTest : public ContextMenusTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(scan(writeFolderTree, 1));
        build();
    }
};

TEST_F(FolderContextMenusTest, anExcludedFolderJoinsTheFolderListAndHasNoOpenWith)
{
    selectGroupRows({0});
    const std::shared_ptr<DQFile> folder = m_filesModel->fileAt(0);
    // Folders come out of the files model through the same pointer type as files, so a cast is
    // needed to see that this row is one.
    ASSERT_TRUE(std::dynamic_pointer_cast<DQFolder>(folder));
    QMenu *menu = rightClick(m_files, 0);
    EXPECT_FALSE(item(menu, 125)->isEnabled());

    item(menu, 129)->trigger();
    closeMenu();
    ASSERT_NO_FATAL_FAILURE(settle());
    const QVariantMap record{{QStringLiteral("Value"), folder->path()}, {QStringLiteral("Enabled"), true}};
    EXPECT_TRUE(m_ignoreList->excludePathsList().contains(record));
    EXPECT_FALSE(m_ignoreList->excludeFilesList().contains(record));
    // One folder is left of the two, which is too few for a group, so the store ends up empty.
    EXPECT_TRUE(m_store->allDuplicatesGroups().isEmpty());
}

TEST_F(OpenWithTest, openOpensTheFileWithItsDefaultApplication)
{
    entry(QStringLiteral("org.example.Viewer.desktop"), QStringLiteral("Viewer"));
    entry(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"));
    // Both entries handle the type, so this setting is what names Editor as the default.
    dqtest::FakeXdgFolders::write(m_xdg->userConfig(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=org.example.Editor.desktop\n");
    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("apple")));
    const QString file = m_filesModel->fileAt(0)->path();
    item(rightClick(m_files, 0), 124)->trigger();
    const QList<QStringList> expected{QStringList{QStringLiteral("run-Editor"), file}};
    EXPECT_EQ(m_started, expected);
}

TEST(PhotoLibraryRevealScript, quotesThePathAsAStringLiteral)
{
    // The path holds both characters that need escaping: each quote becomes \" and the single
    // backslash is doubled. The script names the path twice, and both places must be escaped.
    const QString script =
        DQResultsContextMenus::revealInPhotoLibraryScript(QStringLiteral("/Photos/say \"hi\"\\x.jpg"));
    EXPECT_TRUE(script.startsWith(QStringLiteral("tell application \"iPhoto\"\n")));
    EXPECT_TRUE(script.contains(QStringLiteral("with timeout of 15 seconds")));
    EXPECT_TRUE(script.contains(QStringLiteral("select photo library album")));
    EXPECT_TRUE(script.contains(QStringLiteral("whose image path is \"/Photos/say \\\"hi\\\"\\\\x.jpg\" or original "
                                               "path is \"/Photos/say \\\"hi\\\"\\\\x.jpg\"")));
}

TEST_F(ContextMenusTest, thePhotoLibraryRevealLaunchesTheApplicationThenSendsTheScriptAndLogsAnError)
{
    // Stands in for the script host: it notes application and script and answers with a failure.
    // The mutex is there because calls may arrive on another thread than the one that reads them.
    struct Recording : DQScriptHost
    {
        void runScript(const QString &application, const QString &script, Callback done) override
        {
            {
                QMutexLocker locker(&mutex);
                calls << application + QLatin1Char('|') + script;
            }
            // Called after the lock is released, so that whatever the callback sets off can use
            // this host again without a deadlock.
            done(Answer{false, {}, QStringLiteral("no photo matched")});
        }
        QStringList recorded()
        {
            QMutexLocker locker(&mutex);
            return calls;
        }
        QMutex mutex;
        QStringList calls;
    } host;
    // The host is a local object registered globally, so it has to be unregistered before the test
    // ends.
    DQScriptHost::setSharedHost(&host);
    QMutex logMutex;
    QStringList log;
    DQLog::setSinkForTesting([&](const QString &line) {
        QMutexLocker locker(&logMutex);
        log << line;
    });

    ASSERT_NO_FATAL_FAILURE(showGroup(QStringLiteral("Banana")));
    const std::shared_ptr<DQFile> file = m_filesModel->fileAt(0);
    const std::shared_ptr<DQFolder> library =
        DQFolder::create(QStringLiteral("/Pictures/Library"), QStringLiteral("Library"), 0);
    library->setType(DQNodeTypeCurrentIPhotoLibrary);
    file->setRootFolder(library);
    // When the launch fails, no script may be sent; the second round launches and sends exactly
    // one. That order lets the total be checked as 0 and then 1.
    for (const bool launches : {false, true}) {
        std::atomic<int> launched{0};
        m_menus->setApplicationLauncher([&launched, launches](const QString &identifier, bool inBackground) {
            // Counts only a launch of this application in the foreground, so the wait below also
            // checks both arguments.
            if (identifier == QLatin1String("com.apple.iPhoto") && !inBackground)
                ++launched;
            return launches;
        });
        item(rightClick(m_files, 0), 1211)->trigger();
        closeMenu();
        ASSERT_TRUE(dqtest::spinUntil([&] { return launched.load() == 1; }));
        if (launches) {
            // The error is logged after the script has been answered, so once the line is there
            // the call has certainly been recorded.
            ASSERT_TRUE(dqtest::spinUntil([&] {
                QMutexLocker locker(&logMutex);
                return log.contains(QStringLiteral("Error while revealing in iPhoto: no photo matched"));
            }));
        } else {
            // Nothing signals that a script was not sent, so a wrong call gets 50 ms to turn up
            // before the count is read.
            dqtest::spinFor(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(host.recorded().size(), launches ? 1 : 0);
    }
    EXPECT_EQ(host.recorded().value(0),
              QStringLiteral("iPhoto|") + DQResultsContextMenus::revealInPhotoLibraryScript(file->path()));
    DQScriptHost::setSharedHost(nullptr);
    DQLog::setSinkForTesting(nullptr);
}

} // namespace
