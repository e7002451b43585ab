#include "engine/DQDuplicatesController.h"

#include "engine/DQExportPanel.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/DQMetaGroup.h"
#include "engine/DQMetaGroupID.h"
#include "platform/DQBackground.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQPath.h"
#include "platform/DQStandardFolders.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

// Writes through a temporary file renamed over the target on success, so a failed write leaves
// whatever was there before (or nothing) instead of a partial list. The text is a list of paths:
// it is written as their native bytes, so that each line names its file even where the name is
// not UTF-8.
bool writeNativeAtomically(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray data = DQPath::toNative(text);
    if (file.write(data) != data.size()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::shared_ptr<DQMetaGroup> newAllFilesTotal()
{
    return std::make_shared<DQMetaGroup>(DQMetaGroupIDAllFiles);
}

// About what the main thread matches in a few milliseconds.
std::atomic<qsizetype> s_inlineMatchLimit{8192};

// How many groups a matching task goes through between looks at whether a newer filter was set.
constexpr qsizetype kGroupsBetweenStaleChecks = 256;

} // namespace

struct DQDuplicatesController::FilterLink
{
    std::mutex mutex; // held while a result is applied, and while the store goes
    DQDuplicatesController *store = nullptr;
    std::atomic<quint64> latest{0}; // the request of the filter set last: older tasks stop early
};

DQDuplicatesController::DQDuplicatesController()
    : m_mainMetaGroup(newAllFilesTotal()), m_filterLink(std::make_shared<FilterLink>())
{
    m_metaGroups.append(m_mainMetaGroup);
    m_filterLink->store = this;
}

DQDuplicatesController::~DQDuplicatesController()
{
    // A result still on its way to the main thread finds no store; a task still matching stops.
    std::lock_guard lock(m_filterLink->mutex);
    m_filterLink->store = nullptr;
    m_filterLink->latest.store(0);
}

// --- filling ---

void DQDuplicatesController::addGroup(const std::shared_ptr<DQGroup> &group, Preparation preparation)
{
    if (!group)
        return;
    // The group is finished: what the results tables sort and list it by is made now, off the
    // main thread, not in a sort there.
    if (preparation == PreparedHere)
        group->prepareForResults();
    {
        std::lock_guard lock(m_mutex);
        m_duplicatesGroupsArray.append(group);
        ++m_listsRevision;
    }
    matchAgain(group);
    addGroupToMetaGroups(*group);
    enterFiles(group->childrenSnapshot());
}

void DQDuplicatesController::addGroupsArray(const Groups &groups)
{
    for (const auto &group : groups)
        addGroup(group);
}

void DQDuplicatesController::addGroupToMetaGroups(const DQGroup &group)
{
    const GroupFigures figures = figuresOf(group);
    std::lock_guard lock(m_mutex);
    addToTotals(figures, m_metaGroups);
}

DQDuplicatesController::GroupFigures DQDuplicatesController::figuresOf(const DQGroup &group)
{
    // Read before the store's lock is taken: the group has a lock of its own.
    return {group.childrenCount(), group.totalSize(), group.metaGroupType()};
}

void DQDuplicatesController::addToTotals(const GroupFigures &figures, MetaGroups &totals)
{
    const auto add = [&figures](DQMetaGroup &total) {
        total.incCount();
        total.incFilesCount(figures.files);
        total.incSize(figures.bytes);
    };
    // The all-files total leads the list; the categories follow in the order first met. Bytes
    // count every copy, the one that will be kept included.
    add(*totals.first());
    for (qsizetype i = 1; i < totals.size(); ++i) {
        if (totals.at(i)->groupID() == figures.category) {
            add(*totals.at(i));
            return;
        }
    }
    totals.append(std::make_shared<DQMetaGroup>(figures.category));
    add(*totals.last());
}

void DQDuplicatesController::addFiles(const Files &files)
{
    enterFiles(files);
}

template<typename List>
void DQDuplicatesController::enterFiles(const List &files)
{
    std::lock_guard lock(m_mutex);
    for (const auto &file : files) {
        if (file)
            m_allFilesHashTable.insert(file);
    }
}

// --- removal ---

void DQDuplicatesController::removeGroup(const std::shared_ptr<DQGroup> &group)
{
    if (!group)
        return;
    changeOnMainThread([&](bool) {
        removeMembersFromTable(*group);
        removeGroupsFromList({group});
    });
}

void DQDuplicatesController::removeGroupsLoud(const Groups &groups)
{
    changeOnMainThread([&](bool announce) {
        for (const auto &group : groups) {
            if (group)
                removeMembersFromTable(*group);
        }
        // One notice pair for the whole batch: a view rebuilds its list once, not once a group.
        announceWill(announce, {"duplicatesGroups"});
        removeGroupsFromList(groups);
        announceDid(announce, {"duplicatesGroups"});
        recountTotals(announce);
    });
}

void DQDuplicatesController::removeFile(const std::shared_ptr<DQFile> &file)
{
    changeOnMainThread([&](bool) {
        Groups doomed;
        dropFile(file, doomed);
        removeGroupsFromList(doomed);
    });
}

void DQDuplicatesController::removeFiles(const Files &files)
{
    changeOnMainThread([&](bool announce) {
        announceWill(announce, {"count", "allFiles", "duplicatesGroups"});
        Groups doomed;
        for (const auto &file : files)
            dropFile(file, doomed);
        // Groups left single leave in one pass over the list, not one search each.
        removeGroupsFromList(doomed);
        // The count is the all-files total, so it is recounted before its did-change goes out:
        // an observer reading it then sees the new value.
        recountTotals(announce);
        announceDid(announce, {"duplicatesGroups", "allFiles", "count"});
    });
}

void DQDuplicatesController::removeDeletedFiles()
{
    Files removed;
    for (const auto &file : allFiles()) {
        if (file->wasRemoved())
            removed.append(file);
    }
    removeFiles(removed);
}

void DQDuplicatesController::dropFile(const std::shared_ptr<DQFile> &file, Groups &doomed)
{
    if (!file)
        return;
    const std::shared_ptr<DQGroup> group = file->parentGroup();
    {
        // A file the table no longer knows has been dropped already.
        std::lock_guard lock(m_mutex);
        if (!m_allFilesHashTable.remove(file->path()))
            return;
    }
    if (!group)
        return;
    group->removeFileSilently(file);
    group->setRemovedFilesCount(0);
    if (group->single()) {
        // The group stays in the list until the caller takes the doomed ones out in one pass.
        removeMembersFromTable(*group);
        doomed.append(group);
        return;
    }
    // The member that left may have been the group's only match.
    matchAgain(group);
}

void DQDuplicatesController::removeMembersFromTable(const DQGroup &group)
{
    const DQNode::Children members = group.childrenSnapshot();
    std::lock_guard lock(m_mutex);
    for (const auto &member : members)
        m_allFilesHashTable.remove(member->path());
}

void DQDuplicatesController::removeGroupsFromList(const Groups &doomed)
{
    if (doomed.isEmpty())
        return;
    QSet<const DQGroup *> gone;
    for (const auto &group : doomed)
        gone.insert(group.get());
    Groups released;
    {
        std::lock_guard lock(m_mutex);
        m_duplicatesGroupsArray.removeIf([&](const std::shared_ptr<DQGroup> &group) {
            if (!gone.contains(group.get()))
                return false;
            released.append(group);
            return true;
        });
        for (const auto &group : std::as_const(released)) {
            m_passing.remove(group.get());
            m_changedWhileMatching.remove(group.get());
        }
        ++m_listsRevision;
    }
    // A group's destructor reaches into its members; let it run outside the lock.
    released.clear();
}

void DQDuplicatesController::changeFilePath(const QString &oldPath, const QString &toPath)
{
    changeOnMainThread([&](bool) {
        const std::shared_ptr<DQFile> file = locked(m_allFilesHashTable).value(oldPath);
        if (!file)
            return;
        if (isTrashPath(toPath)) {
            removeFile(file);
            return;
        }
        // The table finds a file by its own path: the old entry goes while that is still the old
        // path, and the new one is made once it is the new path, so a move onto the same path keeps
        // the file in the table.
        {
            std::lock_guard lock(m_mutex);
            m_allFilesHashTable.remove(oldPath);
        }
        file->setPath(toPath);
        if (const std::shared_ptr<DQGroup> group = file->parentGroup())
            group->memberChanged();
        {
            std::lock_guard lock(m_mutex);
            m_allFilesHashTable.insert(file);
        }
        // A search by path may now find the group, or no longer.
        if (const std::shared_ptr<DQGroup> group = file->parentGroup())
            matchAgain(group);
    });
}

bool DQDuplicatesController::isTrashPath(const QString &path)
{
    const QString standardized = DQPath::standardized(path);
    for (const QString &component : DQPath::pathComponents(standardized)) {
        if (component == QLatin1String(".Trash") || component.startsWith(QLatin1String(".Trash-")))
            return true;
    }
    const QString dataHome = DQStandardFolders::dataHome();
    return !dataHome.isEmpty() && DQPath::isSubpath(standardized, DQPath::appendingPathComponent(dataHome, "Trash"));
}

// --- reading ---

quint64 DQDuplicatesController::count() const
{
    return mainMetaGroup()->count();
}

quint64 DQDuplicatesController::size() const
{
    return mainMetaGroup()->size();
}

DQDuplicatesController::Files DQDuplicatesController::allFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_allFilesHashTable.values();
}

DQDuplicatesController::Groups DQDuplicatesController::allDuplicatesGroups() const
{
    return locked(m_duplicatesGroupsArray);
}

DQDuplicatesController::Groups DQDuplicatesController::duplicatesGroups() const
{
    Groups groups;
    QSet<const DQGroup *> passing;
    quint64 revision = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_appliedFilter.isEmpty())
            return m_duplicatesGroupsArray;
        if (m_listed && m_listedRevision == m_listsRevision)
            return *m_listed;
        groups = m_duplicatesGroupsArray;
        passing = m_passing; // shared, not copied
        revision = m_listsRevision;
    }
    Groups passed;
    passed.reserve(passing.size());
    for (const auto &group : std::as_const(groups)) {
        if (passing.contains(group.get()))
            passed.append(group);
    }
    // Kept for the next reader (the recount and every table ask in a row) unless a change came
    // in meanwhile.
    std::lock_guard lock(m_mutex);
    if (revision == m_listsRevision) {
        m_listed = passed;
        m_listedRevision = revision;
    }
    return passed;
}

std::shared_ptr<DQMetaGroup> DQDuplicatesController::mainMetaGroup() const
{
    return locked(m_mainMetaGroup);
}

DQDuplicatesController::MetaGroups DQDuplicatesController::metaGroups() const
{
    return locked(m_metaGroups);
}

void DQDuplicatesController::setMetaGroups(const MetaGroups &metaGroups)
{
    changeOnMainThread([&](bool announce) { replaceAnnounced("metaGroups", m_metaGroups, metaGroups, announce); });
}

DQDuplicatesController::FileTable DQDuplicatesController::allFilesHashTable() const
{
    return locked(m_allFilesHashTable);
}

void DQDuplicatesController::setAllFilesHashTable(const FileTable &table)
{
    changeOnMainThread([&](bool announce) { replaceAnnounced("allFiles", m_allFilesHashTable, table, announce); });
}

// --- filtering and totals ---

DQMemberFilter DQDuplicatesController::filter() const
{
    return locked(m_filter);
}

DQMemberFilter DQDuplicatesController::appliedFilter() const
{
    return locked(m_appliedFilter);
}

qsizetype DQDuplicatesController::inlineMatchLimit()
{
    return s_inlineMatchLimit.load();
}

void DQDuplicatesController::setInlineMatchLimit(qsizetype members)
{
    s_inlineMatchLimit.store(members);
}

void DQDuplicatesController::setFilter(const DQMemberFilter &filter)
{
    quint64 request = 0;
    Groups groups;
    qsizetype members = 0;
    quint64 revision = 0;
    {
        std::lock_guard lock(m_mutex);
        m_filter = filter;
        request = ++m_filterRequest;
        groups = m_duplicatesGroupsArray;
        revision = m_listsRevision;
        members = m_allFilesHashTable.size(); // every member is in the table under its path
        m_filterLink->latest.store(request);
    }
    // Without an application no main-thread block would ever apply a result made elsewhere.
    if (filter.isEmpty() || members <= inlineMatchLimit() || !QCoreApplication::instance()) {
        applyFilter(request, filter,
                    filter.isEmpty() ? Matched{revision} : *matched(groups, revision, filter, nullptr));
        return;
    }
    DQBackground::runOnGlobalPool([link = m_filterLink, request, filter, groups, revision] {
        std::optional<Matched> result =
            matched(groups, revision, filter, [&link, request] { return link->latest.load() != request; });
        if (!result)
            return;
        DQMainThread::runAsync([link, request, filter, result = std::move(*result)] {
            std::lock_guard lock(link->mutex);
            if (link->store)
                link->store->applyFilter(request, filter, result);
        });
    });
}

void DQDuplicatesController::applyFilter(quint64 request, const DQMemberFilter &filter, const Matched &result)
{
    changeOnMainThread([&](bool announce) {
        Groups listed;
        QSet<const DQGroup *> changed;
        bool sameList = false;
        {
            std::lock_guard lock(m_mutex);
            if (request != m_filterRequest)
                return; // a newer filter was set meanwhile; its own result follows
            listed = m_duplicatesGroupsArray;
            changed.swap(m_changedWhileMatching);
            sameList = result.revision == m_listsRevision;
        }
        QSet<const DQGroup *> passing = result.passing;
        std::optional<Groups> passed;
        const bool asMatched = !filter.isEmpty() && sameList && changed.isEmpty();
        if (asMatched) {
            passed = result.passed; // the list as matched is the list now
        } else if (!filter.isEmpty()) {
            // The result was made from the list as it was when matching began: groups that left it
            // since are not kept, and those whose members changed meanwhile are matched as they
            // are now.
            QSet<const DQGroup *> now;
            for (const auto &group : std::as_const(listed)) {
                const bool passes =
                    changed.contains(group.get()) ? this->passes(*group, filter) : passing.contains(group.get());
                if (passes)
                    now.insert(group.get());
            }
            passing = std::move(now);
        }
        announceWill(announce, {"duplicatesGroups"});
        {
            std::lock_guard lock(m_mutex);
            m_appliedFilter = filter;
            m_appliedRequest = request;
            m_passing = std::move(passing);
            ++m_listsRevision;
            m_listed = std::move(passed);
            m_listedRevision = m_listsRevision;
        }
        recountTotals(announce, asMatched ? &result.totals : nullptr);
        announceDid(announce, {"duplicatesGroups"});
    });
}

void DQDuplicatesController::matchAgain(const std::shared_ptr<DQGroup> &group)
{
    DQMemberFilter applied;
    {
        std::lock_guard lock(m_mutex);
        // The filter being matched elsewhere has not seen this change.
        if (m_appliedRequest != m_filterRequest)
            m_changedWhileMatching.insert(group.get());
        if (m_appliedFilter.isEmpty())
            return;
        applied = m_appliedFilter;
    }
    const bool matches = passes(*group, applied);
    std::lock_guard lock(m_mutex);
    if (matches == m_passing.contains(group.get()))
        return;
    if (matches)
        m_passing.insert(group.get());
    else
        m_passing.remove(group.get());
    ++m_listsRevision;
}

bool DQDuplicatesController::passes(const DQGroup &group, const DQMemberFilter &filter)
{
    const DQNode::Children members = group.childrenSnapshot();
    return std::any_of(members.begin(), members.end(),
                       [&filter](const std::shared_ptr<DQFile> &member) { return filter.matches(*member); });
}

std::optional<DQDuplicatesController::Matched> DQDuplicatesController::matched(const Groups &groups, quint64 revision,
                                                                               const DQMemberFilter &filter,
                                                                               const std::function<bool()> &stop)
{
    Matched result{revision};
    for (qsizetype index = 0; index < groups.size(); ++index) {
        if (stop && index % kGroupsBetweenStaleChecks == 0 && stop())
            return std::nullopt;
        const std::shared_ptr<DQGroup> &group = groups.at(index);
        if (passes(*group, filter)) {
            result.passed.append(group);
            result.passing.insert(group.get());
        }
    }
    // Sizes and member counts change only as members leave, which the store notes as a change made
    // while matching; without one these totals are those of the list when the result is applied.
    result.totals = totalsOf(result.passed);
    return result;
}

void DQDuplicatesController::recalcMetaGroups()
{
    changeOnMainThread([&](bool announce) { recountTotals(announce); });
}

void DQDuplicatesController::recountTotals(bool announce, const MetaGroups *counted)
{
    announceWill(announce, {"metaGroups"});
    const MetaGroups totals = counted ? *counted : totalsOf(duplicatesGroups());
    {
        std::lock_guard lock(m_mutex);
        m_mainMetaGroup = totals.first();
        m_metaGroups = totals;
    }
    announceDid(announce, {"metaGroups"});
}

DQDuplicatesController::MetaGroups DQDuplicatesController::totalsOf(const Groups &groups)
{
    MetaGroups totals{newAllFilesTotal()};
    for (const auto &group : groups)
        addToTotals(figuresOf(*group), totals);
    return totals;
}

void DQDuplicatesController::collectAllDuplicatesAtPath(const QString &path)
{
    Q_UNUSED(path);
}

// --- export ---

QString DQDuplicatesController::exportText() const
{
    QString text;
    for (const auto &group : allDuplicatesGroups()) {
        bool gaveLine = false;
        for (const auto &member : group->childrenSnapshot()) {
            if (!member->needToRemove())
                continue;
            text += member->path();
            text += QLatin1Char('\n');
            gaveLine = true;
        }
        if (gaveLine)
            text += QLatin1Char('\n');
    }
    return text;
}

void DQDuplicatesController::exportSelectedDupes(DQExportPanel *panel)
{
    const QString text = exportText();
    if (!panel) {
        warnMainMenuAboutModalWindowDidClose();
        return;
    }
    const std::optional<QString> chosen = panel->chooseExportPath(
        DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_FileNamePlaceholder")),
        DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_Title")),
        DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_Export"), QStringLiteral("Buttons")));
    if (!chosen) {
        warnMainMenuAboutModalWindowDidClose();
        return;
    }
    // The list is a plain-text file; a save panel adds the extension, and so do we when the panel
    // handed back a path without it.
    QString path = *chosen;
    if (DQPath::pathExtension(path).compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
        path = DQPath::appendingPathExtension(path, QStringLiteral("txt"));

    QString reason;
    if (writeNativeAtomically(path, text, &reason)) {
        warnMainMenuAboutModalWindowDidClose();
        return;
    }
    const QString description =
        QStringLiteral(u"The file \u201c%1\u201d couldn\u2019t be saved in the folder \u201c%2\u201d.")
            .arg(DQPath::lastPathComponent(path), DQPath::deletingLastPathComponent(path));
    DQLog::format(QStringLiteral("Error saving list of selected dupes: %@"),
                  QStringLiteral("%1 (%2)").arg(description, reason));

    // The sender is only an identity, so the notice may go out even if this store is gone by the
    // time the alert closes; and however often the panel reports the dismissal, it goes out once.
    const void *sender = this;
    auto posted = std::make_shared<std::atomic<bool>>(false);
    panel->showExportError(reason, description, [sender, posted] {
        if (!posted->exchange(true))
            DQNotificationCenter::defaultCenter().post(exportPanelDidCloseNotification(), sender);
    });
}

void DQDuplicatesController::warnMainMenuAboutModalWindowDidClose()
{
    DQNotificationCenter::defaultCenter().post(exportPanelDidCloseNotification(), this);
}

QString DQDuplicatesController::exportPanelDidCloseNotification()
{
    return QStringLiteral("DQExportPanelDidClose");
}

// --- main-thread changes ---

void DQDuplicatesController::changeOnMainThread(const std::function<void(bool announce)> &block)
{
    if (DQMainThread::isMainThread()) {
        block(true);
        return;
    }
    if (!DQMainThread::runSync([&block] { block(true); }))
        block(false);
}

void DQDuplicatesController::announceWill(bool announce, std::initializer_list<const char *> keys)
{
    if (!announce)
        return;
    for (const char *key : keys)
        willChangeValueForKey(QString::fromLatin1(key));
}

void DQDuplicatesController::announceDid(bool announce, std::initializer_list<const char *> keys)
{
    if (!announce)
        return;
    for (const char *key : keys)
        didChangeValueForKey(QString::fromLatin1(key));
}
