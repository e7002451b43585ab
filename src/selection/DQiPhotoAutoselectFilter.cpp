#include "selection/DQiPhotoAutoselectFilter.h"

#include "engine/DQFile.h"
#include "engine/DQMediaInfoRecord.h"
#include "platform/DQPath.h"
#include "selection/DQLibraryRecordReader.h"
#include "selection/DQSmartPattern.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

using Items = DQiPhotoAutoselectFilter::Items;
using Groups = DQiPhotoAutoselectFilter::Groups;

// Groups the items by a key, the first item of each group fixing its place; items with a null
// key and groups of one are left out.
Groups groupByKey(const Items &items, const std::function<QString(const DQFile &)> &keyOf)
{
    std::vector<QString> keys;
    keys.reserve(items.size());
    for (const std::shared_ptr<DQFile> &item : items)
        keys.push_back(keyOf(*item));

    Groups groups;
    std::vector<bool> placed(items.size(), false);
    for (size_t first = 0; first < items.size(); ++first) {
        if (placed[first] || keys[first].isNull())
            continue;
        Items group{items[first]};
        placed[first] = true;
        for (size_t later = first + 1; later < items.size(); ++later) {
            if (!placed[later] && !keys[later].isNull() && keys[later] == keys[first]) {
                group.push_back(items[later]);
                placed[later] = true;
            }
        }
        if (group.size() >= 2)
            groups.push_back(std::move(group));
    }
    return groups;
}

QString eventNameOf(const DQFile &file)
{
    const QVariantMap record = DQLibraryRecordReader::recordOf(file);
    const auto found = record.constFind(DQMediaInfoRecord::EventName);
    if (found == record.constEnd())
        return QString();
    const QString name = found->toString();
    // A name the record holds but that reads as nothing still names an event: keep it non-null.
    return name.isNull() ? QStringLiteral("") : name;
}

QString fileNameOf(const DQFile &file)
{
    return DQPath::lastPathComponent(file.path());
}

// The copy-name analysis over the file names of one event. A later copy with a name already seen
// takes the earlier one's place in the table, which keeps the place of the name's first copy.
Items copyNamedItems(const Items &group)
{
    QStringList names;
    std::vector<std::shared_ptr<DQFile>> owners;
    for (const std::shared_ptr<DQFile> &item : group) {
        const QString name = fileNameOf(*item);
        const qsizetype at = names.indexOf(name);
        if (at >= 0) {
            owners[static_cast<size_t>(at)] = item;
        } else {
            names.append(name);
            owners.push_back(item);
        }
    }
    Items picked;
    for (const QString &name : DQSmartPattern(names).getDuplicatePathStrings()) {
        const qsizetype at = names.indexOf(name);
        if (at >= 0)
            picked.push_back(owners[static_cast<size_t>(at)]);
    }
    return picked;
}

Items olderItems(const Items &group)
{
    if (group.size() < 2)
        return {};
    qint64 newest = group.front()->statMTime();
    for (const std::shared_ptr<DQFile> &item : group)
        newest = std::max(newest, item->statMTime());
    Items older;
    for (const std::shared_ptr<DQFile> &item : group) {
        if (item->statMTime() < newest)
            older.push_back(item);
    }
    if (older.empty())
        older.assign(std::next(group.begin()), group.end());
    return older;
}

} // namespace

DQiPhotoAutoselectFilter::DQiPhotoAutoselectFilter(const Items &items) : m_items(items) {}

std::unique_ptr<DQiPhotoAutoselectFilter> DQiPhotoAutoselectFilter::autoselectFilterWithItems(const Items &items)
{
    return std::make_unique<DQiPhotoAutoselectFilter>(items);
}

DQiPhotoAutoselectFilter::Items DQiPhotoAutoselectFilter::getItemsToFilter()
{
    Items picked;
    reseparateEventGroups();
    const Items byName = smartPatternFilter();
    picked.insert(picked.end(), byName.begin(), byName.end());

    reseparateEventNameGroups(m_equalEventGroups);
    // The first pass leaves in each name group the copies sharing its newest time, the second all
    // of them but the first: one copy per name stays.
    for (int pass = 0; pass < 2; ++pass) {
        const Items byDate = dateFilter();
        picked.insert(picked.end(), byDate.begin(), byDate.end());
    }
    return picked;
}

void DQiPhotoAutoselectFilter::reseparateEventGroups()
{
    m_equalEventGroups = groupByKey(m_items, eventNameOf);
}

DQiPhotoAutoselectFilter::Items DQiPhotoAutoselectFilter::smartPatternFilter()
{
    return groupsFilter(m_equalEventGroups, copyNamedItems);
}

void DQiPhotoAutoselectFilter::reseparateEventNameGroups(const Groups &eventGroups)
{
    m_equalEventNameGroups.clear();
    for (const Items &eventGroup : eventGroups) {
        Groups named = groupByKey(eventGroup, fileNameOf);
        for (Items &group : named)
            m_equalEventNameGroups.push_back(std::move(group));
    }
}

DQiPhotoAutoselectFilter::Items DQiPhotoAutoselectFilter::dateFilter()
{
    return groupsFilter(m_equalEventNameGroups, olderItems);
}

DQiPhotoAutoselectFilter::Items DQiPhotoAutoselectFilter::groupsFilter(Groups &groups, const GroupFunction &function)
{
    Items picked;
    for (Items &group : groups) {
        const Items answer = function(group);
        std::erase_if(group, [&answer](const std::shared_ptr<DQFile> &item) {
            return std::find(answer.begin(), answer.end(), item) != answer.end();
        });
        picked.insert(picked.end(), answer.begin(), answer.end());
    }
    return picked;
}
