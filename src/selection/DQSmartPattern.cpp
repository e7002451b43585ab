/*
 * Turns the path strings into shared patterned strings and picks those that look like copies in
 * two passes: first by the rate of copy marks at the level where the paths diverge, then by
 * automatic folder names among the strings not yet picked. Both passes work on the same objects,
 * so the position left by the climb in the first is reset before the second. Grouping sorts each
 * group by rate, and the picking step relies on that order to read the lowest rate from the front.
 */
#include "selection/DQSmartPattern.h"

#include <algorithm>

namespace {

// An absent component gives -1, so it sorts behind an empty one, which gives 0.
qsizetype componentLength(const DQPatternedString &string)
{
    const std::optional<QString> &component = string.currentPathComponent();
    return component ? component->size() : -1;
}

// An empty or absent component is a prefix of nothing.
bool isComponentPrefix(const DQPatternedString &candidate, const DQPatternedString &head)
{
    const std::optional<QString> &prefix = candidate.currentPathComponent();
    const std::optional<QString> &whole = head.currentPathComponent();
    return prefix && whole && !prefix->isEmpty() && whole->startsWith(*prefix, Qt::CaseSensitive);
}

} // namespace

DQSmartPattern::DQSmartPattern(const QStringList &strings) : m_stringsToAnalyze(strings) {}

QStringList DQSmartPattern::getDuplicatePathStrings() const
{
    const PatternedStrings all = patternedStringWithStrings(m_stringsToAnalyze);

    // Climb from the file names while every path still reads the same, to the first level at
    // which they differ.
    PatternedStrings work = all;
    // For /a/x.jpg and /b/x.jpg the names match, so one step up compares a with b and the climb
    // stops there.
    while (work.size() > 1 && equalityCheckWithStringsArray(work)) {
        for (const auto &string : work)
            string->moveToNextPathComponent();
        // A path that has run out of components has nothing left to compare. If this leaves fewer
        // than two strings, grouping returns nothing and only the folder-name pass can pick.
        work.removeIf([](const auto &string) { return !string->currentPathComponent().has_value(); });
    }

    // Stripping must come before grouping, which compares and sorts by the current components.
    for (const auto &string : work) {
        string->removePrefixCopyPattern();
        string->removeSufixCopyPattern();
    }
    PatternedStrings picked = getHightRatedStringsFromGroups(groupingStringsArray(work));

    PatternedStrings rest;
    for (const auto &string : all) {
        // Compares pointers, not text, so two equal input strings are still told apart.
        if (!picked.contains(string))
            rest.append(string);
    }
    if (rest.size() >= 2) {
        // When every remaining path lies in an automatically named folder, none of them is picked.
        const PatternedStrings autonamed = detectAutonamedStrings(rest);
        if (!autonamed.isEmpty() && autonamed.size() < rest.size())
            picked.append(autonamed);
    }

    QStringList result;
    result.reserve(picked.size());
    for (const auto &string : picked)
        result.append(string->mainString());
    return result;
}

DQSmartPattern::PatternedStrings DQSmartPattern::patternedStringWithStrings(const QStringList &strings) const
{
    PatternedStrings result;
    result.reserve(strings.size());
    for (const QString &string : strings)
        result.append(std::make_shared<DQPatternedString>(string));
    return result;
}

bool DQSmartPattern::equalityCheckWithStringsArray(const PatternedStrings &strings) const
{
    if (strings.isEmpty())
        return false;
    const std::optional<QString> &first = strings.first()->currentPathComponent();
    if (!first)
        return false;
    return std::all_of(strings.cbegin(), strings.cend(), [&first](const auto &string) {
        const std::optional<QString> &component = string->currentPathComponent();
        return component && *component == *first;
    });
}

QList<DQSmartPattern::PatternedStrings> DQSmartPattern::groupingStringsArray(const PatternedStrings &strings) const
{
    QList<PatternedStrings> groups;
    PatternedStrings list = strings;
    // Longest first, so a head can only meet components of its own length or shorter, the only
    // ones that can be its prefixes.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return componentLength(*a) > componentLength(*b); });
    if (list.size() < 2)
        return groups;

    qsizetype index = 0;
    while (index + 1 < list.size()) {
        const std::shared_ptr<DQPatternedString> head = list.at(index);
        PatternedStrings group{head};
        for (qsizetype other = index + 1; other < list.size();) {
            // Taking an element shifts the next one into this position, so the index advances only
            // on a mismatch. With abcd, abc, x and ab, the head abcd takes abc and ab and leaves
            // x.
            if (isComponentPrefix(*list.at(other), *head))
                group.append(list.takeAt(other));
            else
                ++other;
        }
        if (group.size() >= 2) {
            // The next head is whatever moved up into this position.
            list.removeAt(index);
            std::stable_sort(group.begin(), group.end(),
                             [](const auto &a, const auto &b) { return a->patternsRate() < b->patternsRate(); });
            groups.append(group);
        } else {
            ++index;
        }
    }
    return groups;
}

DQSmartPattern::PatternedStrings
DQSmartPattern::getHightRatedStringsFromGroups(const QList<PatternedStrings> &groups) const
{
    PatternedStrings result;
    for (const PatternedStrings &group : groups) {
        if (group.isEmpty())
            continue;
        // The strings sharing the lowest rate stay, so every group keeps at least one.
        const quint64 lowest = group.first()->patternsRate();
        // Rates 0, 0, 1 and 2 yield the last two; a group whose rates are all equal yields none.
        for (const auto &string : group) {
            if (string->patternsRate() > lowest)
                result.append(string);
        }
    }
    return result;
}

DQSmartPattern::PatternedStrings DQSmartPattern::detectAutonamedStrings(const PatternedStrings &strings) const
{
    PatternedStrings result;
    for (const auto &string : strings) {
        // The climb may have left this string above its file name, and folders below that point
        // would be missed.
        string->resetCurrentPathComponent();
        while (string->currentPathComponent()) {
            if (string->isCurrentPathComponentAutonamed()) {
                result.append(string);
                break;
            }
            string->moveToNextPathComponent();
        }
    }
    return result;
}
