#pragma once

#include <functional>

class DQFolder;
class DQNode;

// Whether two scanned folders are copies of each other: removing one loses nothing that the other
// does not hold. They hold the same number of children, neither lies inside the other (nor is it),
// their children have equal sizes position by position (checked first: it reads nothing), and
// every child position holds equal content: files by the full-content test of
// DQContentComparison, subfolders by this test again. An application is compared by its
// information file alone. A folder whose subtree the walk did not see completely
// (subtreeIncomplete), on either side or anywhere below, is never a duplicate: what was not seen
// cannot be vouched for.
//
// Positions are those of the children lists, in the order the walk linked them; both folders are
// walked the same way, so equal folders on equal file systems list their children in equal order.
// Outcomes of subfolder pairs are remembered in DQNodeCache for the scan. Each child's signature
// is released right after its comparison, so a deep comparison holds no signatures afterwards.
//
// Runs on the scan's worker thread and asks the folder's delegate before every step whether the
// scan stopped; a stopped comparison answers false and leaves nothing in the cache.
//
// Nesting is compared by recursion, one level of the call stack per folder level (a few hundred
// bytes each); trees deeper than maxDepth levels answer "not a duplicate" instead of risking the
// worker's stack. The walk stops descending far above that outside bundles.
class DQFolderComparison
{
public:
    static constexpr int maxDepth = 256;

    // The folder test; skipChildrenSize passes over the size pass when the caller already knows
    // the sizes agree (subfolders met inside a comparison).
    static bool isDuplicate(const DQFolder &folder, const DQNode &other, bool skipChildrenSize);
    // Equal numbers of children and equal sizes position by position, recursively over subfolders.
    static bool childrenHaveEqualSize(const DQFolder &folder, const DQFolder &other);
    // Every child position holds equal content (no size pass, no nesting or completeness test of
    // the two folders themselves).
    static bool childrenAreEqual(const DQFolder &folder, const DQFolder &other);
};
