#include "selection/DQAutoselectLists.h"

#include "engine/DQHomePaths.h"
#include "platform/DQPath.h"
#include "platform/DQStandardFolders.h"
#include "platform/DQUserDefaults.h"

#include <QVariantMap>

#include <mutex>

const QString DQAutoselectLists::kAutoselectListKey = QStringLiteral("AutoselectList");
const QString DQAutoselectLists::kDefaultSetKey = QStringLiteral("AutoSelectDefaultSet");
const QString DQAutoselectLists::kMailDownloadsSetKey = QStringLiteral("AutoselectMailDownloadsSet");

namespace {

// One lock for the whole process: stores are made per operation, on any thread, and all of them
// edit the same stored list. Recursive because the defaults announce a change on the writing
// thread while we hold the lock, and whoever listens may edit the list again.
std::recursive_mutex &listMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::optional<QVariantList> storedList(const DQUserDefaults &defaults)
{
    const QVariant value = defaults.objectForKey(DQAutoselectLists::kAutoselectListKey);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

bool isNeverSelectEntry(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    return DQAutoselectListItem(entry.toMap()).category() == DQAutoselectCategoryNever;
}

// One folder inside another, on whole components; the same folder does not count.
bool isStrictlyInside(const QString &path, const QString &folder)
{
    return path != folder && DQPath::isSubpath(path, folder);
}

} // namespace

DQAutoselectLists::DQAutoselectLists(DQUserDefaults &defaults) : m_defaults(defaults)
{
    initAutoselectDefaultList();
}

DQAutoselectLists::DQAutoselectLists() : DQAutoselectLists(DQUserDefaults::standard()) {}

void DQAutoselectLists::initAutoselectDefaultList()
{
    // The test of a flag and the writes it guards form one step, or two stores made at the same
    // time on a fresh installation would both write the defaults.
    std::lock_guard lock(listMutex());
    if (!m_defaults.contains(kDefaultSetKey)) {
        resetAutoselectList();
        m_defaults.setBool(kDefaultSetKey, true);
        // resetAutoselectList has written the Mail Downloads entry too: record it, so the next
        // store does not write it again over what the user may have made of it by then.
        m_defaults.setBool(kMailDownloadsSetKey, true);
    } else if (!m_defaults.contains(kMailDownloadsSetKey)) {
        resetAutoselectPrefferedListWithPath(DQHomePaths::mailDownloadsPath(),
                                             DQHomePaths::containerMailDownloadsPath());
        m_defaults.setBool(kMailDownloadsSetKey, true);
    }
}

void DQAutoselectLists::resetAutoselectList()
{
    std::lock_guard lock(listMutex());
    QVariantList list = storedList(m_defaults).value_or(QVariantList());
    list.removeIf([](const QVariant &entry) { return !isNeverSelectEntry(entry); });
    appendDefaultEntries(list);
    store(list);
}

void DQAutoselectLists::resetAutoselectPrefferedListWithPath(const QString &path, const QString &linkedPath)
{
    updateAutoselectList(
        [this, &path, &linkedPath](QVariantList &list) { appendPreferredEntry(list, path, linkedPath); });
}

void DQAutoselectLists::removeAutoselectIncludeList()
{
    std::lock_guard lock(listMutex());
    std::optional<QVariantList> list = storedList(m_defaults);
    if (!list)
        return;
    list->removeIf([](const QVariant &entry) { return !isNeverSelectEntry(entry); });
    store(*list);
}

DQAutoselectRelation DQAutoselectLists::relationForItem(const DQAutoselectListItem &item,
                                                        DQAutoselectListItem *relatedPath) const
{
    DQAutoselectRelation relation = DQAutoselectRelationNone;
    const QVariantList entries = list().value_or(QVariantList());
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const DQAutoselectListItem stored(entry.toMap());
        std::optional<DQAutoselectRelation> found;
        if (stored.category() == item.category()) {
            if (stored.path() == item.path())
                found = DQAutoselectRelationSameList;
        } else if (stored.path() == item.path()) {
            if (relatedPath)
                *relatedPath = stored;
            return DQAutoselectRelationInAnotherList;
        } else if (item.category() == DQAutoselectCategoryNever && isStrictlyInside(stored.path(), item.path())) {
            found = DQAutoselectRelationSubpathInPreferred;
        } else if (stored.category() == DQAutoselectCategoryNever && isStrictlyInside(item.path(), stored.path())) {
            found = DQAutoselectRelationSuperpathInNeverSelect;
        }
        // The last entry that matches decides.
        if (found) {
            relation = *found;
            if (relatedPath)
                *relatedPath = stored;
        }
    }
    return relation;
}

void DQAutoselectLists::setAutoselectList(const QVariantList &list)
{
    std::lock_guard lock(listMutex());
    store(list);
}

std::optional<QVariantList> DQAutoselectLists::list() const
{
    return storedList(m_defaults);
}

void DQAutoselectLists::setEnable(bool enable, const QString &forPath)
{
    updateAutoselectList([enable, &forPath](QVariantList &list) {
        for (QVariant &entry : list) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            DQAutoselectListItem item(entry.toMap());
            if (item.path() != forPath)
                continue;
            item.setEnabled(enable);
            entry = item.userDefaultValue();
        }
    });
}

void DQAutoselectLists::updateAutoselectList(const std::function<void(QVariantList &list)> &edit)
{
    std::lock_guard lock(listMutex());
    QVariantList list = storedList(m_defaults).value_or(QVariantList());
    if (edit)
        edit(list);
    store(list);
}

void DQAutoselectLists::appendPreferredEntry(QVariantList &list, const QString &path, const QString &linkedPath) const
{
    DQAutoselectListItem item(path, DQAutoselectCategoryAlways);
    item.setLinkedPath(linkedPath);
    const QVariantMap value = item.userDefaultValue();
    const qsizetype existing = [&list, &item] {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QVariant &entry = list.at(i);
            if (entry.typeId() == QMetaType::QVariantMap && DQAutoselectListItem(entry.toMap()).path() == item.path())
                return i;
        }
        return qsizetype(-1);
    }();
    if (existing >= 0)
        list.removeAt(existing);
    list.append(value);
}

void DQAutoselectLists::appendDefaultEntries(QVariantList &list) const
{
    // Linux has the XDG download folder where the Mac has ~/Downloads. The Mail Downloads folders
    // exist only in a home copied over from a Mac; the entries cost nothing where they don't.
    appendPreferredEntry(list, DQStandardFolders::downloads(), QString());
    appendPreferredEntry(list, DQHomePaths::mailDownloadsPath(), DQHomePaths::containerMailDownloadsPath());
}

void DQAutoselectLists::store(const QVariantList &list)
{
    m_defaults.setObject(kAutoselectListKey, list);
}
