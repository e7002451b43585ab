/*
 * Checks the stored autoselect list: the default entries written on first run, the editing calls,
 * the clash check for a new entry, and writes from two threads. Constructing a DQAutoselectLists
 * is itself a write, because it adds whichever default entries its two flags do not yet mark as
 * added. The flags, not the list's content, decide this, so tests that need a list of their own
 * call skipFirstRun() before they open a store. Stores opened on the same defaults share one list.
 */
#include "selection/DQAutoselectLists.h"

#include "engine/DQHomePaths.h"
#include "platform/DQStandardFolders.h"
#include "selection/DQAutoselectTestSupport.h"

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

class AutoselectListsTest : public dqtest::AutoselectFixture
{
protected:
    // Passing the folder through an item applies the same link resolving as for a new entry, so
    // the comparison also holds where the folder is reached through a link.
    QString downloadsPath() const { return DQAutoselectListItem(DQStandardFolders::downloads(), 0).path(); }
    QString mailPath() const { return DQAutoselectListItem(DQHomePaths::mailDownloadsPath(), 0).path(); }

    QVariantMap downloadsEntry() const { return entry(downloadsPath(), DQAutoselectCategoryAlways); }
    QVariantMap mailEntry() const
    {
        return entry(mailPath(), DQAutoselectCategoryAlways, true, DQHomePaths::containerMailDownloadsPath());
    }

    QStringList storedPaths() const
    {
        QStringList paths;
        // A value without a path adds an empty string, so the result has as many elements as the
        // stored list.
        for (const QVariant &value : storedList())
            paths << value.toMap().value(QStringLiteral("Path")).toString();
        return paths;
    }
};

TEST_F(AutoselectListsTest, theFirstStoreWritesBothDefaultEntriesAndBothFlags)
{
    DQAutoselectLists lists(*m_defaults);
    EXPECT_EQ(storedList(), (QVariantList{downloadsEntry(), mailEntry()}));
    EXPECT_TRUE(m_defaults->contains(DQAutoselectLists::kDefaultSetKey));
    EXPECT_TRUE(m_defaults->contains(DQAutoselectLists::kMailDownloadsSetKey));

    // Opening a second store finds both flags set and must not add the entries twice.
    DQAutoselectLists second(*m_defaults);
    EXPECT_EQ(storedList(), (QVariantList{downloadsEntry(), mailEntry()}));
}

TEST_F(AutoselectListsTest, firstRunEntriesTheUserChangedNeverComeBack)
{
    const QVariantMap downloads = downloadsEntry();
    QVariantMap mailDisabled = mailEntry();
    mailDisabled.insert(QStringLiteral("Enabled"), false);
    const QString mail = mailPath();
    // Each edit runs on a list that has just received both defaults, Downloads first, which is why
    // removeFirst() takes out Downloads. The expected list is what must still be there after two
    // more stores were opened.
    const struct
    {
        const char *what;
        std::function<void(DQAutoselectLists &)> edit;
        QVariantList expected;
    } cases[] = {
        {"Mail Downloads disabled",
         [&mail](DQAutoselectLists &lists) { lists.setEnable(false, mail); },
         {downloads, mailDisabled}},
        {"Downloads removed",
         [](DQAutoselectLists &lists) { lists.updateAutoselectList([](QVariantList &list) { list.removeFirst(); }); },
         {mailEntry()}},
        {"everything removed", [](DQAutoselectLists &lists) { lists.setAutoselectList({}); }, {}},
    };
    for (const auto &c : cases) {
        resetDefaults();
        DQAutoselectLists first(*m_defaults);
        c.edit(first);
        DQAutoselectLists again(*m_defaults);
        DQAutoselectLists andAgain(*m_defaults);
        EXPECT_EQ(storedList(), c.expected) << c.what;
    }
}

TEST_F(AutoselectListsTest, anUpdateFromTheFirstFlagOnlyAddsMailDownloadsOnce)
{
    // Only the first flag is set, as if Downloads had been offered before. The list has no
    // Downloads entry, and it must stay that way: just the Mail Downloads entry is due.
    m_defaults->setBool(DQAutoselectLists::kDefaultSetKey, true);
    const QVariantMap neverEntry = entry(QStringLiteral("/n"), DQAutoselectCategoryNever);
    m_defaults->setObject(DQAutoselectLists::kAutoselectListKey, QVariantList{neverEntry});

    DQAutoselectLists lists(*m_defaults);
    EXPECT_EQ(storedList(), (QVariantList{neverEntry, mailEntry()}));
    EXPECT_TRUE(m_defaults->contains(DQAutoselectLists::kMailDownloadsSetKey));

    // The second store finds the entry switched off and must neither enable it nor append another.
    lists.setEnable(false, mailPath());
    DQAutoselectLists again(*m_defaults);
    EXPECT_EQ(storedList().size(), 2);
    EXPECT_FALSE(storedList().last().toMap().value(QStringLiteral("Enabled")).toBool());
}

TEST_F(AutoselectListsTest, resetKeepsNeverSelectEntriesAndAppendsTheDefaults)
{
    skipFirstRun();
    const QVariantMap never1 = entry(QStringLiteral("/n1"), DQAutoselectCategoryNever, false);
    const QVariantMap never2 = entry(QStringLiteral("/n2"), DQAutoselectCategoryNever);
    // Never-select entries keep their order and their enabled state. All always-select entries go,
    // the disabled Downloads entry among them, which then comes back enabled as a default.
    m_defaults->setObject(DQAutoselectLists::kAutoselectListKey,
                          QVariantList{entry(QStringLiteral("/x"), DQAutoselectCategoryAlways), never1,
                                       entry(downloadsPath(), DQAutoselectCategoryAlways, false), never2});
    DQAutoselectLists lists(*m_defaults);
    lists.resetAutoselectList();
    EXPECT_EQ(storedList(), (QVariantList{never1, never2, downloadsEntry(), mailEntry()}));
}

TEST_F(AutoselectListsTest, aPreferredEntryReplacesTheSamePathInEitherListAtTheEnd)
{
    skipFirstRun();
    const QVariantMap other = entry(QStringLiteral("/b"), DQAutoselectCategoryAlways, false);
    m_defaults->setObject(DQAutoselectLists::kAutoselectListKey,
                          QVariantList{entry(QStringLiteral("/a"), DQAutoselectCategoryNever, false), other});
    DQAutoselectLists lists(*m_defaults);
    // The old entry for "/a" was a disabled never-select one. It is removed from the front, and an
    // enabled always-select entry with the linked path is appended, so a path does not end up in
    // both lists.
    lists.resetAutoselectPrefferedListWithPath(QStringLiteral("/a"), QStringLiteral("/linked"));
    EXPECT_EQ(storedList(), (QVariantList{other, entry(QStringLiteral("/a"), DQAutoselectCategoryAlways, true,
                                                       QStringLiteral("/linked"))}));
}

TEST_F(AutoselectListsTest, removingTheAlwaysSelectListLeavesAnAbsentListAbsent)
{
    skipFirstRun();
    DQAutoselectLists lists(*m_defaults);
    lists.removeAutoselectIncludeList();
    // Removing from a list that does not exist must not store an empty one, as absent and empty
    // are told apart: list() has no value here.
    EXPECT_FALSE(m_defaults->contains(DQAutoselectLists::kAutoselectListKey));
    EXPECT_FALSE(lists.list().has_value());

    const QVariantMap neverEntry = entry(QStringLiteral("/n"), DQAutoselectCategoryNever);
    // The last element is a plain string rather than a map, and the removal drops it along with
    // the always-select entry.
    lists.setAutoselectList(
        {entry(QStringLiteral("/a"), DQAutoselectCategoryAlways), neverEntry, QStringLiteral("junk")});
    lists.removeAutoselectIncludeList();
    EXPECT_EQ(lists.list(), QVariantList{neverEntry});
}

TEST_F(AutoselectListsTest, setEnableSwitchesEveryEntryOfExactlyThatPathInPlace)
{
    skipFirstRun();
    DQAutoselectLists lists(*m_defaults);
    lists.setAutoselectList({entry("/a", DQAutoselectCategoryAlways, true, "/twin"),
                             entry("/a/b", DQAutoselectCategoryAlways), entry("/a", DQAutoselectCategoryNever),
                             entry("/a/", DQAutoselectCategoryNever)});
    // The match is on the exact string and ignores the category: both "/a" entries are switched
    // off, while "/a/b" and "/a/" stay as they are. Order and linked path are kept.
    lists.setEnable(false, QStringLiteral("/a"));
    EXPECT_EQ(storedList(),
              (QVariantList{entry("/a", DQAutoselectCategoryAlways, false, "/twin"),
                            entry("/a/b", DQAutoselectCategoryAlways), entry("/a", DQAutoselectCategoryNever, false),
                            entry("/a/", DQAutoselectCategoryNever)}));
}

TEST_F(AutoselectListsTest, theRelationOfANewEntryNamesTheStoredEntryThatDecidedIt)
{
    skipFirstRun();
    // Entries are compared in stored order and a later match replaces an earlier one, except that
    // the same path in the other list ends the search. With "/a/b" and "/a" both never-select and
    // a new always-select "/a/b", the first entry decides; going on would report "/a" as the
    // enclosing folder instead. Nesting counts only between different categories and at whole path
    // components, so "/ab" is not inside "/a".
    const struct
    {
        const char *what;
        QVariantList stored;
        QString path;
        int category;
        DQAutoselectRelation relation;
        QString relatedPath; // null: the out value stays untouched
    } cases[] = {
        {"always-select entry inside",
         {entry("/a/b", always)},
         "/a",
         never,
         DQAutoselectRelationSubpathInPreferred,
         "/a/b"},
        {"inside a never-select entry",
         {entry("/a", never)},
         "/a/b/c",
         always,
         DQAutoselectRelationSuperpathInNeverSelect,
         "/a"},
        {"same path in the other list stops at once",
         {entry("/a/b", never), entry("/a", never)},
         "/a/b",
         always,
         DQAutoselectRelationInAnotherList,
         "/a/b"},
        {"same path in the same list", {entry("/a", always)}, "/a", always, DQAutoselectRelationSameList, "/a"},
        {"never-select inside never-select", {entry("/a/b", never)}, "/a", never, DQAutoselectRelationNone, {}},
        {"always-select inside always-select", {entry("/a", always)}, "/a/b", always, DQAutoselectRelationNone, {}},
        {"component boundary, new never-select", {entry("/ab", always)}, "/a", never, DQAutoselectRelationNone, {}},
        {"component boundary, new always-select", {entry("/a", never)}, "/ab", always, DQAutoselectRelationNone, {}},
        {"the last match wins",
         {entry("/a/b", always), entry("/a/c", always)},
         "/a",
         never,
         DQAutoselectRelationSubpathInPreferred,
         "/a/c"},
        {"a later clash overrides the same list",
         {entry("/a", never), entry("/a/b", always)},
         "/a",
         never,
         DQAutoselectRelationSubpathInPreferred,
         "/a/b"},
        {"root never-select holds every always-select entry",
         {entry("/home", always)},
         "/",
         never,
         DQAutoselectRelationSubpathInPreferred,
         "/home"},
        {"no stored entries", {}, "/a", always, DQAutoselectRelationNone, {}},
    };
    for (const auto &c : cases) {
        DQAutoselectLists lists(*m_defaults);
        lists.setAutoselectList(c.stored);
        DQAutoselectListItem item(QVariantMap{});
        item.setPath(c.path);
        item.setCategory(c.category);
        // Starts with a recognisable path, so that a write to the out value without a relation is
        // noticed.
        DQAutoselectListItem related(QVariantMap{{"Path", "untouched"}});
        EXPECT_EQ(lists.relationForItem(item, &related), c.relation) << c.what;
        EXPECT_EQ(related.path(), c.relatedPath.isNull() ? QStringLiteral("untouched") : c.relatedPath) << c.what;
    }

    // A stored value that is not an array holds no entries.
    m_defaults->setString(DQAutoselectLists::kAutoselectListKey, QStringLiteral("/a"));
    // Read as an entry, the stored string would name this very path. The result must be no
    // relation, and a null out pointer is accepted.
    DQAutoselectListItem item(QVariantMap{{"Path", "/a"}, {"Category", always}});
    EXPECT_EQ(DQAutoselectLists(*m_defaults).relationForItem(item, nullptr), DQAutoselectRelationNone);
}

// A separator on a background thread applies the first-run entries while the editor, whose store
// is already open, adds and switches entries: with an unguarded read-modify-write one of them
// regularly overwrites the other.
TEST_F(AutoselectListsTest, concurrentFirstRunAndEditorWritesAreAllKept)
{
    constexpr int rounds = 50;
    constexpr int editorEntries = 25;
    for (int round = 0; round < rounds; ++round) {
        resetDefaults();
        skipFirstRun();
        // The editor's store is opened while first run is skipped, so it adds no defaults itself.
        // Removing the flags afterwards leaves that work to the other thread.
        DQAutoselectLists editorStore(*m_defaults);
        m_defaults->removeObject(DQAutoselectLists::kDefaultSetKey);
        m_defaults->removeObject(DQAutoselectLists::kMailDownloadsSetKey);

        DQUserDefaults &defaults = *m_defaults;
        // Both threads wait for each other here, which makes their writes overlap as much as
        // possible.
        std::latch start(2);
        std::thread firstRuns([&defaults, &start] {
            start.arrive_and_wait();
            // Only the construction matters: one of these stores adds the defaults, and the others
            // must find them already added.
            for (int i = 0; i < editorEntries; ++i)
                DQAutoselectLists lists(defaults);
        });
        std::thread editor([&editorStore, &start] {
            start.arrive_and_wait();
            for (int i = 0; i < editorEntries; ++i) {
                const QString path = QStringLiteral("/editor/%1").arg(i);
                const QVariantMap added = entry(path, DQAutoselectCategoryNever);
                // The callback changes the list inside the store's own update, so reading,
                // appending and writing back count as one step. Together with setEnable() below,
                // each pass makes two such updates.
                editorStore.updateAutoselectList([&added](QVariantList &list) { list.append(added); });
                editorStore.setEnable(i % 2 == 0, path);
            }
        });
        // Both joins come before the first ASSERT: a failing ASSERT returns from the test, and
        // destroying a thread that is still joinable ends the process.
        firstRuns.join();
        editor.join();

        const QStringList paths = storedPaths();
        // 25 editor entries and 2 defaults make 27. With each default counted once and all 25
        // editor paths found below, that total leaves no room for lost or doubled entries.
        ASSERT_EQ(paths.size(), editorEntries + 2) << "round " << round;
        EXPECT_EQ(paths.count(downloadsPath()), 1);
        EXPECT_EQ(paths.count(mailPath()), 1);
        for (int i = 0; i < editorEntries; ++i)
            ASSERT_TRUE(paths.contains(QStringLiteral("/editor/%1").arg(i))) << "round " << round;
    }
}

} // namespace
