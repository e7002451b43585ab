#include "results/DQGroupSort.h"

#include "engine/DQGroup.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

// Keys are read once per group before sorting: each read takes the group's lock, so the comparisons
// themselves are plain and cheap.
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
                                QByteArray (*read)(const DQGroup &))
{
    // The groups keep their collation keys (made when the scan handed them over), so a sort only
    // compares bytes. The keys are copied into one buffer first: read where each group keeps its
    // own, most of the sort would be spent waiting for memory.
    QByteArray bytes;
    std::vector<qsizetype> starts;
    starts.reserve(size_t(groups.size()) + 1);
    for (const std::shared_ptr<DQGroup> &group : groups) {
        starts.push_back(bytes.size());
        bytes.append(read(*group));
    }
    starts.push_back(bytes.size());
    std::vector<std::string_view> keys;
    keys.reserve(size_t(groups.size()));
    for (size_t index = 0; index + 1 < starts.size(); ++index)
        keys.emplace_back(bytes.constData() + starts[index], size_t(starts[index + 1] - starts[index]));
    // Compared as unsigned bytes, as the keys are meant to be.
    return stableOrder(keys, ascending, std::less<std::string_view>());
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
        return byCollatedText(groups, ascending, [](const DQGroup &group) { return group.nameSortKey(); });
    case ByCount:
        return byNumber(groups, ascending, [](const DQGroup &group) { return qint64(group.childrenCount()); });
    case BySelected:
        return byNumber(groups, ascending, [](const DQGroup &group) { return group.filesToRemoveCount(); });
    case ByPath:
        return byCollatedText(groups, ascending, [](const DQGroup &group) { return group.commonPathSortKey(); });
    default: {
        // Sizes are unsigned 64-bit: compared as such, never through a signed key.
        const auto keys = readKeys(groups, [](const DQGroup &group) { return group.totalSize(); });
        return stableOrder(keys, ascending, std::less<quint64>());
    }
    }
}
