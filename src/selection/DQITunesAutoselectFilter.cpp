#include "selection/DQITunesAutoselectFilter.h"

#include "engine/DQFile.h"
#include "engine/DQMediaInfoRecord.h"
#include "selection/DQLibraryRecordReader.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// A record value as the unsigned number it is compared as; none when the key is absent or the
// value is not a number. The reader keeps dates of older libraries as dates: their seconds count.
std::optional<quint64> unsignedValue(const QVariantMap &record, const QString &key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd() || !found->isValid() || found->isNull())
        return std::nullopt;
    if (found->typeId() == QMetaType::QDateTime)
        return static_cast<quint64>(found->toDateTime().toSecsSinceEpoch());
    bool ok = false;
    const quint64 value = found->toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool lacksTags(const QVariantMap &record)
{
    return !record.contains(DQMediaInfoRecord::AlbumName) || !record.contains(DQMediaInfoRecord::ArtistName);
}

void removeFrom(DQITunesAutoselectFilter::Items &items, const DQITunesAutoselectFilter::Items &gone)
{
    std::erase_if(items, [&gone](const std::shared_ptr<DQFile> &item) {
        return std::find(gone.begin(), gone.end(), item) != gone.end();
    });
}

} // namespace

DQITunesAutoselectFilter::DQITunesAutoselectFilter(const Items &items) : m_items(items) {}

DQITunesAutoselectFilter::Items DQITunesAutoselectFilter::getItemsToSelect() const
{
    Items picked;
    Items rest = m_items;
    filterAndRemoveLessRatedItems(rest, DQMediaInfoRecord::Rating, picked);

    if (rest.size() >= 2) {
        Items untagged;
        for (const std::shared_ptr<DQFile> &item : rest) {
            if (lacksTags(DQLibraryRecordReader::recordOf(*item)))
                untagged.push_back(item);
        }
        // When no copy carries both names, the names tell nothing about which one to keep.
        if (untagged.size() < rest.size()) {
            removeFrom(rest, untagged);
            picked.insert(picked.end(), untagged.begin(), untagged.end());
        }
        filterAndRemoveLessRatedItems(rest, DQMediaInfoRecord::PlayCount, picked);
        filterAndRemoveLessRatedItems(rest, DQMediaInfoRecord::PlayDate, picked);
        filterAndRemoveLessRatedItems(rest, DQMediaInfoRecord::NumberOfTags, picked);
    }

    // Copies that nothing tells apart: the first one stays.
    if (picked.empty() && rest.size() >= 2)
        picked.insert(picked.end(), std::next(rest.begin()), rest.end());
    return picked;
}

DQITunesAutoselectFilter::Items DQITunesAutoselectFilter::lessRatedItemsFilter(const Items &items,
                                                                               const QString &withKey)
{
    if (items.size() < 2)
        return {};

    struct Rated
    {
        std::shared_ptr<DQFile> item;
        std::optional<quint64> value;
    };
    std::vector<Rated> rated;
    rated.reserve(items.size());
    for (const std::shared_ptr<DQFile> &item : items)
        rated.push_back({item, unsignedValue(DQLibraryRecordReader::recordOf(*item), withKey)});
    // Highest first; copies without a value after every copy with one.
    std::stable_sort(rated.begin(), rated.end(), [](const Rated &a, const Rated &b) {
        if (a.value.has_value() != b.value.has_value())
            return a.value.has_value();
        return a.value.has_value() && *a.value > *b.value;
    });

    const std::optional<quint64> highest = rated.front().value;
    if (!highest)
        return {};
    Items lower;
    for (const Rated &entry : rated) {
        if (!entry.value || *entry.value < *highest)
            lower.push_back(entry.item);
    }
    return lower;
}

void DQITunesAutoselectFilter::filterAndRemoveLessRatedItems(Items &items, const QString &withKey, Items &addToArray)
{
    const Items lower = lessRatedItemsFilter(items, withKey);
    removeFrom(items, lower);
    addToArray.insert(addToArray.end(), lower.begin(), lower.end());
}
