#pragma once

#include "selection/DQAutoselectListItem.h"
#include "selection/DQAutoselectRelation.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class DQUserDefaults;

// The store of the always-select and never-select lists: one array of entry dictionaries under
// "AutoselectList" in the user defaults, in the order the entries were added. Nothing is cached;
// every operation reads the defaults afresh, so an edit counts from the next operation on.
//
// Creating a store applies the first-run entries (the user's Downloads and Mail Downloads folders,
// always-select) once per installation.
//
// Safe from any thread: the preferences editor uses a store on the main thread while each
// auto-selection operation makes its own on a background thread. Every read-modify-write of the
// list, by any store in the process, runs under one lock, so none of them loses another's change.
class DQAutoselectLists
{
public:
    static const QString kAutoselectListKey;   // "AutoselectList"
    static const QString kDefaultSetKey;       // "AutoSelectDefaultSet"
    static const QString kMailDownloadsSetKey; // "AutoselectMailDownloadsSet"

    // Applies the first-run entries (initAutoselectDefaultList).
    explicit DQAutoselectLists(DQUserDefaults &defaults);
    DQAutoselectLists();

    // On the first use ever writes the two default entries; after an update from a version that
    // had no Mail Downloads entry, adds that one. Each is written once: an entry the user changed
    // or removed later never comes back.
    void initAutoselectDefaultList();
    // Drops every always-select entry, then appends the Downloads and Mail Downloads entries.
    void resetAutoselectList();
    // Replaces the first entry with the path (whatever its list) by a new enabled always-select
    // entry at the end of the list. A null linkedPath means none.
    void resetAutoselectPrefferedListWithPath(const QString &path, const QString &linkedPath = QString());
    // Keeps only the never-select entries; with no stored list nothing is written.
    void removeAutoselectIncludeList();

    // How the new item relates to the stored entries; *relatedPath receives the stored entry that
    // decided the answer (untouched when the answer is DQAutoselectRelationNone). Folders contain
    // one another on whole path components only.
    DQAutoselectRelation relationForItem(const DQAutoselectListItem &item, DQAutoselectListItem *relatedPath) const;

    void setAutoselectList(const QVariantList &list);
    // The stored array; no value when there is none (or the stored value is not an array).
    std::optional<QVariantList> list() const;
    // Switches every entry whose path is exactly the given one, keeping its place in the list.
    void setEnable(bool enable, const QString &forPath);

    // Runs the edit on the stored list (an absent list reads as empty) and stores the result, all
    // under the list lock: the editor's additions and removals go through here, so a first-run
    // write on another thread can neither be overwritten nor overwrite them.
    void updateAutoselectList(const std::function<void(QVariantList &list)> &edit);

private:
    void appendPreferredEntry(QVariantList &list, const QString &path, const QString &linkedPath) const;
    void appendDefaultEntries(QVariantList &list) const;
    void store(const QVariantList &list);

    DQUserDefaults &m_defaults;
};
