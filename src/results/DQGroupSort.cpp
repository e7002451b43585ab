#include "results/DQGroupSort.h"

#include "engine/DQGroup.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// Keys are read once per group before sorting: each read takes the group's lock, and a text key
// becomes a collation key, so the comparisons themselves are plain and cheap.
template<typename Key, typename Less>
std::vector<int> stableOrder(const std::vector<Key> &keys, bool ascending, Less less)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[a], keys[b]); });
    else
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[b], keys[a]); });
    return order;
}

template<typename Read>
auto readKeys(const QList<std::shared_ptr<DQGroup>> &groups, Read read)
{
    std::vector<decltype(read(*groups.first()))> keys;
    keys.reserve(size_t(groups.size()));
    for (const std::shared_ptr<DQGroup> &group : groups)
        keys.push_back(read(*group));
    return keys;
}

std::vector<int> byNumber(const QList<std::shared_ptr<DQGroup>> &groups, bool ascending,
                          qint64 (*read)(const DQGroup &))
{
    return stableOrder(readKeys(groups, read), ascending, std::less<qint64>());
}

std::vector<int> byCollatedText(const QList<std::shared_ptr<DQGroup>> &groups, bool ascending,
                                QString (*read)(const DQGroup &))
{
    // Under the C locale (no LANG, as in services and tests) Qt collates by code points, and its
    // sort keys then keep case apart; English is the plain Unicode collation order.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(groups.size()));
    for (const std::shared_ptr<DQGroup> &group : groups)
        keys.push_back(collator.sortKey(read(*group)));
    return stableOrder(keys, ascending,
                       [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
}

} // namespace

int DQGroupSort::validType(qint64 code)
{
    return code >= 0 && code < typeCount ? int(code) : BySize;
}

std::optional<bool> DQGroupSort::ascendingWhenChosen(int type)
{
    switch (validType(type)) {
    case ByType:
        return std::nullopt;
    case ByName:
    case ByPath:
        return true;
    default:
        return false;
    }
}

std::vector<int> DQGroupSort::order(const QList<std::shared_ptr<DQGroup>> &groups, int type, bool ascending)
{
    if (groups.isEmpty())
        return {};
    switch (validType(type)) {
    case ByType: {
        const auto keys = readKeys(groups, [](const DQGroup &group) { return group.utiType(); });
        return stableOrder(keys, ascending, std::less<QString>());
    }
    case ByName:
        return byCollatedText(groups, ascending, [](const DQGroup &group) { return group.name(); });
    case ByCount:
        return byNumber(groups, ascending, [](const DQGroup &group) { return qint64(group.childrenCount()); });
    case BySelected:
        return byNumber(groups, ascending, [](const DQGroup &group) { return group.filesToRemoveCount(); });
    case ByPath:
        return byCollatedText(groups, ascending, [](const DQGroup &group) { return group.commonPath(); });
    default: {
        // Sizes are unsigned 64-bit: compared as such, never through a signed key.
        const auto keys = readKeys(groups, [](const DQGroup &group) { return group.totalSize(); });
        return stableOrder(keys, ascending, std::less<quint64>());
    }
    }
}
