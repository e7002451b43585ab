#pragma once

#include "engine/DQFileTable.h"
#include "engine/DQMemberFilter.h"
#include "platform/DQObservable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

class DQExportPanel;
class DQFile;
class DQGroup;
class DQMetaGroup;

// The outcome of one scan: its duplicate groups, a table from path to member file and the
// category totals (the all-files total first, then one per category in the order first met).
//
// Threads. The scan's worker fills the store (addGroup, addGroupsArray, addFiles) before any view
// reads it, on its own thread and without notices. Every other change of the lists is made on the
// main thread: an operation that announces its change (removeGroupsLoud, removeFiles,
// removeDeletedFiles, recalcMetaGroups, setFilter, setMetaGroups, setAllFilesHashTable) makes it
// inside the same main-thread block as its will-change and did-change notices, and the silent ones
// (removeGroup, removeFile, changeFilePath) hop there too; the calling thread waits, and on the
// main thread everything runs inline. So a view, which reads on the main thread, never sees a list
// or a group's members mid-change. Once the application is quitting and the main thread no longer
// serves such blocks, the change is made on the calling thread without notices rather than lost.
// A short lock guards the lists themselves, so readers on other threads (marking batches, the
// removal queue) get a consistent copy; the copies are implicitly shared and cost no list copy.
//
// The search matches each member once per filter; a group's verdict is kept until the group's
// members change. Tens of thousands of members take longer than a main-thread step may, so a large
// store matches on a pool thread and applies the result (with its notices) in a later main-thread
// block, and a filter set meanwhile wins over the one still matching: its result is dropped. A
// small store, and the empty filter, apply at once, before setFilter returns. Either way the lists
// change only inside their announcing main-thread block, so views follow the notices, never the
// call.
//
// Announced keys: "count", "allFiles", "duplicatesGroups", "metaGroups".
class DQDuplicatesController : public DQObservable
{
public:
    using Groups = QList<std::shared_ptr<DQGroup>>;
    using Files = QList<std::shared_ptr<DQFile>>;
    using MetaGroups = QList<std::shared_ptr<DQMetaGroup>>;
    using FileTable = DQFileTable;

    DQDuplicatesController();
    ~DQDuplicatesController();

    DQDuplicatesController(const DQDuplicatesController &) = delete;
    DQDuplicatesController &operator=(const DQDuplicatesController &) = delete;

    // Filling during the scan.
    // Who makes a new group ready for the results tables (DQGroup::prepareForResults): the store,
    // on the adding thread, or the caller, before the store is shown.
    enum Preparation { PreparedHere, PreparedByCaller };
    // Appends the group, adds it to the totals and enters its members in the table.
    void addGroup(const std::shared_ptr<DQGroup> &group, Preparation preparation = PreparedHere);
    void addGroupsArray(const Groups &groups);
    // Adds the group to the all-files total and to its category's total (made when first met).
    void addGroupToMetaGroups(const DQGroup &group);
    // Enters each file under its path; a later file with the same path replaces the earlier.
    void addFiles(const Files &files);

    // Removal.
    // Takes the group and its members' paths out; no notice, no recount.
    void removeGroup(const std::shared_ptr<DQGroup> &group);
    // Takes the groups and their members' paths out, announcing "duplicatesGroups", then recounts.
    void removeGroupsLoud(const Groups &groups);
    // Drops one file: it leaves the table and its group, whose removed count is reset; a group left
    // with fewer than 2 members goes with its last member. No notice, no recount.
    void removeFile(const std::shared_ptr<DQFile> &file);
    // Drops the files as removeFile does, announcing "count", "allFiles" and "duplicatesGroups",
    // then recounts.
    void removeFiles(const Files &files);
    // removeFiles with every file of the table that was removed.
    void removeDeletedFiles();
    // Moves a file to a new path in the model; a file moved into a Trash folder is dropped instead.
    // An unknown old path changes nothing.
    void changeFilePath(const QString &oldPath, const QString &toPath);

    // Reading.
    // The all-files total's group count and byte count (every copy counted).
    quint64 count() const;
    quint64 size() const;
    // The table's files, in no defined order.
    Files allFiles() const;
    // Every group, in the order added, whatever the filter.
    Groups allDuplicatesGroups() const;
    // The groups with at least one member that passes the applied filter, in store order; all of
    // them when it is empty.
    Groups duplicatesGroups() const;
    std::shared_ptr<DQMetaGroup> mainMetaGroup() const;
    MetaGroups metaGroups() const;
    void setMetaGroups(const MetaGroups &metaGroups);
    FileTable allFilesHashTable() const;
    void setAllFilesHashTable(const FileTable &table);

    // Filtering. The filter last set; the lists follow it once it is applied, which announces
    // "duplicatesGroups" around storing the result and the recount ("metaGroups").
    DQMemberFilter filter() const;
    void setFilter(const DQMemberFilter &filter);
    // The filter the lists show now: the one set last, unless that one is still being matched.
    DQMemberFilter appliedFilter() const;
    // Stores with more members than this match a filter off the calling thread (see above).
    static qsizetype inlineMatchLimit();
    static void setInlineMatchLimit(qsizetype members);
    // Rebuilds the category totals from the filtered groups, announcing "metaGroups". The totals
    // are new objects each time.
    void recalcMetaGroups();

    // Kept for the menu command that once collected every duplicate below a folder; does nothing.
    void collectAllDuplicatesAtPath(const QString &path);

    // Export of the files marked for removal (main thread). Asks the panel for a path (a path
    // without the "txt" extension gets ".txt"), writes exportText() there as UTF-8 through a save
    // file, so a failed write never leaves a partial list, and shows a failure through the panel.
    // "DQExportPanelDidClose" is posted exactly once: after a cancel or a successful write, or when
    // the error alert is dismissed.
    void exportSelectedDupes(DQExportPanel *panel);
    // For each group, whatever the filter, the paths of its marked members, one per line, and an
    // empty line after each group that gave at least one.
    QString exportText() const;
    // Posts "DQExportPanelDidClose" (sender this) on the default notification centre.
    void warnMainMenuAboutModalWindowDidClose();
    static QString exportPanelDidCloseNotification(); // "DQExportPanelDidClose", any thread

    // True for a path inside a Trash folder: a component named ".Trash" or starting with
    // ".Trash-" (the Trash of a volume), or a path inside the home Trash ($XDG_DATA_HOME/Trash).
    static bool isTrashPath(const QString &path);

private:
    struct FilterLink;
    // What matching a filter over the list of one revision found: the groups that pass, in list
    // order and as a set, and their category totals.
    struct Matched
    {
        quint64 revision = 0;
        Groups passed;
        QSet<const DQGroup *> passing;
        MetaGroups totals;
    };

    // Whether any member of the group passes the filter.
    static bool passes(const DQGroup &group, const DQMemberFilter &filter);
    // Matches the groups; nothing once stop says a newer filter was set.
    static std::optional<Matched> matched(const Groups &groups, quint64 revision, const DQMemberFilter &filter,
                                          const std::function<bool()> &stop);
    // Makes the filter of the request the applied one (main thread, announced), unless a newer one
    // has been set since.
    void applyFilter(quint64 request, const DQMemberFilter &filter, const Matched &result);
    // A group's members or their paths changed: its verdict is made again.
    void matchAgain(const std::shared_ptr<DQGroup> &group);

    // Runs the block on the main thread while the caller waits (inline there). The block is told
    // whether to announce: when the main thread refuses (quitting) it runs here, unannounced.
    void changeOnMainThread(const std::function<void(bool announce)> &block);
    void announceWill(bool announce, std::initializer_list<const char *> keys);
    void announceDid(bool announce, std::initializer_list<const char *> keys);

    template<typename T>
    T locked(const T &field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    template<typename T>
    void replaceAnnounced(const char *key, T &field, const T &value, bool announce)
    {
        announceWill(announce, {key});
        {
            std::lock_guard lock(m_mutex);
            field = value;
        }
        announceDid(announce, {key});
    }

    // Takes the file out of the table and its group; a group left single is added to doomed and
    // its members' paths leave the table.
    void dropFile(const std::shared_ptr<DQFile> &file, Groups &doomed);
    void removeMembersFromTable(const DQGroup &group);
    // addFiles for any list of files: a group's members go in without a copy into a Files list.
    template<typename List>
    void enterFiles(const List &files);
    void removeGroupsFromList(const Groups &doomed);
    // Stores new category totals, those of the filtered list unless counted ones are given.
    void recountTotals(bool announce, const MetaGroups *counted = nullptr);
    static MetaGroups totalsOf(const Groups &groups);
    struct GroupFigures
    {
        quint64 files = 0;
        quint64 bytes = 0;
        int category = 0;
    };
    static GroupFigures figuresOf(const DQGroup &group);
    static void addToTotals(const GroupFigures &figures, MetaGroups &totals);

    mutable std::mutex m_mutex; // guards the fields below; never held across a call out
    MetaGroups m_metaGroups;
    std::shared_ptr<DQMetaGroup> m_mainMetaGroup;
    Groups m_duplicatesGroupsArray;
    DQMemberFilter m_filter;         // set last
    DQMemberFilter m_appliedFilter;  // shown by the lists
    QSet<const DQGroup *> m_passing; // the listed groups that pass the applied filter (when not empty)
    quint64 m_filterRequest = 0;     // numbers each setFilter
    quint64 m_appliedRequest = 0;
    quint64 m_listsRevision = 0; // counts the changes of the group list and of m_passing
    // The filtered list as last made, valid while m_listedRevision is the lists' revision.
    mutable std::optional<Groups> m_listed;
    mutable quint64 m_listedRevision = 0;
    // Groups whose members changed while a filter was matched off the main thread; matched again
    // when its result comes in.
    QSet<const DQGroup *> m_changedWhileMatching;
    FileTable m_allFilesHashTable;
    // Shared with the matching tasks and the results they send to the main thread: tells them
    // whether the store is still there and which filter is the newest.
    std::shared_ptr<FilterLink> m_filterLink;
};
