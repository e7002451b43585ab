#pragma once

#include <QList>

#include <memory>
#include <optional>
#include <vector>

class DQGroup;

// The orders of the groups table. The codes are what the settings store keeps under "SortingType",
// so they never change.
class DQGroupSort
{
public:
    enum Type : int {
        BySize = 0,     // total size on disk, as numbers
        ByType = 1,     // type identifier, plain text order
        ByName = 2,     // name, localized and case-insensitive
        ByCount = 3,    // number of members
        BySelected = 4, // number of members marked for removal
        ByPath = 5,     // the members' shared folder, localized and case-insensitive
    };
    static constexpr int typeCount = 6;

    // A stored code outside the known ones sorts by size.
    static int validType(qint64 code);

    // The direction a type starts with when the user picks it: sizes and counts largest first,
    // names and paths A to Z. Sorting by type keeps whatever direction was in use (none given).
    static std::optional<bool> ascendingWhenChosen(int type);

    // The positions of the groups in the order of the type and direction. Equal keys keep the
    // groups' order in the list, in either direction.
    static std::vector<int> order(const QList<std::shared_ptr<DQGroup>> &groups, int type, bool ascending);
};
