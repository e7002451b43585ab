#pragma once

#include "selection/DQPatternedString.h"

#include <QList>
#include <QStringList>

#include <memory>

// Picks, among the paths of one duplicate group (or the bare names of one photo event), those that
// copying made: it finds the level, counted from the file name upward, at which the paths stop
// being equal, strips the copy marks there, and picks the paths that carry more marks than their
// look-alikes, or that lie in an automatically named folder.
//
// Made, used and dropped by one operation on one thread.
class DQSmartPattern
{
public:
    using PatternedStrings = QList<std::shared_ptr<DQPatternedString>>;

    explicit DQSmartPattern(const QStringList &strings);

    // The given strings judged to be copies, in the order they were picked. At least one string
    // of every set of look-alikes is left out.
    QStringList getDuplicatePathStrings() const;

    // One patterned string per string, in order.
    PatternedStrings patternedStringWithStrings(const QStringList &strings) const;
    // False for no strings; otherwise whether every current component equals the first one,
    // character for character. An absent component equals nothing.
    bool equalityCheckWithStringsArray(const PatternedStrings &strings) const;
    // Groups of strings whose current components are prefixes of the group's longest one, each
    // group ordered by rate (lowest first). Only groups of two or more are answered.
    QList<PatternedStrings> groupingStringsArray(const PatternedStrings &strings) const;
    // Of each group, the strings rated above the group's lowest.
    PatternedStrings getHightRatedStringsFromGroups(const QList<PatternedStrings> &groups) const;
    // The strings one of whose components (file name first, root last) is an automatic folder name.
    PatternedStrings detectAutonamedStrings(const PatternedStrings &strings) const;

    QStringList stringsToAnalyze() const { return m_stringsToAnalyze; }
    void setStringsToAnalyze(const QStringList &strings) { m_stringsToAnalyze = strings; }

private:
    QStringList m_stringsToAnalyze;
};
