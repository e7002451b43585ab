/*
 * Decides whether two folders hold the same content by walking their child lists in step, pairing
 * children by position. Each entry point makes one Comparer, which carries the stop test and the
 * shared cache through the whole recursion. A full comparison runs quick refusals first, then a
 * pass over the sizes of the subtree, then a pass over the contents. A false answer can also mean
 * that the comparison was stopped, so it proves a difference only when no stop came in between.
 */
#include "engine/DQFolderComparison.h"

#include "engine/DQContentComparison.h"
#include "engine/DQFolder.h"
#include "engine/DQNodeCache.h"
#include "engine/DQNodeType.h"
#include "platform/DQPath.h"

namespace {

// One comparison started by a caller: its stop test and the scan's cache, shared by every level.
class Comparer
{
public:
    explicit Comparer(const DQNode &origin)
        : m_stop(DQContentComparison::stopCheckFor(origin)), m_cache(DQNodeCache::sharedCache())
    {}

    // An empty stop test means that nothing can interrupt the comparison.
    bool stopped() const { return m_stop && m_stop(); }

    bool isDuplicate(const DQFolder &folder, const DQNode &other, bool skipChildrenSize, int depth) const
    {
        if (stopped() || depth > DQFolderComparison::maxDepth)
            return false;
        const auto *otherFolder = dynamic_cast<const DQFolder *>(&other);
        if (!otherFolder)
            return false;
        if (folder.subtreeIncomplete() || otherFolder->subtreeIncomplete())
            return false;
        if (nested(folder, *otherFolder))
            return false;
        // An application is compared by everything it holds, like any folder: two builds with the
        // same information file can differ in every other file.
        if (folder.childrenCount() != otherFolder->childrenCount() ||
            folder.children().size() != otherFolder->children().size())
            return false;
        // The counts matched just above, so the other folder is empty too, and two empty folders
        // are equal.
        if (folder.children().empty())
            return true;
        // The size pass covers all levels and reads no file contents, so a mismatch deep in the
        // tree is found before the costly pass begins.
        if (!skipChildrenSize && !childrenHaveEqualSize(folder, *otherFolder, depth))
            return false;
        return childrenAreEqual(folder, *otherFolder, depth);
    }

    bool childrenHaveEqualSize(const DQFolder &folder, const DQFolder &other, int depth) const
    {
        if (stopped() || depth > DQFolderComparison::maxDepth)
            return false;
        const DQNode::Children &mine = folder.children();
        const DQNode::Children &theirs = other.children();
        // Repeated here because the recursion below enters subfolders directly, without going
        // through isDuplicate; the loop relies on equal lengths to index both lists.
        if (folder.childrenCount() != other.childrenCount() || mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i) {
            const DQFile &a = *mine[i];
            const DQFile &b = *theirs[i];
            // Position decides the pairing: children of 10 and 20 bytes against 20 and 10 fail at
            // the first index, although the totals agree.
            if (a.size() != b.size())
                return false;
            const auto *folderA = dynamic_cast<const DQFolder *>(&a);
            const auto *folderB = dynamic_cast<const DQFolder *>(&b);
            // A file paired with a folder of equal size passes here and is refused later by
            // childIsEqual.
            if (!folderA || !folderB)
                continue;
            if (m_cache.folderChildrenSizeAreEqual(a.path(), b.path()))
                continue;
            if (!childrenHaveEqualSize(*folderA, *folderB, depth + 1))
                return false;
            // Only a positive result is stored. A false one may come from a stop or the depth
            // limit, and it ends the whole pass anyway.
            m_cache.setFolderChildrenSizeAreEqual(a.path(), b.path());
        }
        return true;
    }

    bool childrenAreEqual(const DQFolder &folder, const DQFolder &other, int depth) const
    {
        const DQNode::Children &mine = folder.children();
        const DQNode::Children &theirs = other.children();
        if (mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i) {
            if (stopped())
                return false;
            const bool equal = childIsEqual(*mine[i], *theirs[i], depth);
            // Both signatures are released before the result is looked at, so an unequal pair
            // gives them up as well.
            mine[i]->releaseSignature();
            theirs[i]->releaseSignature();
            if (!equal)
                return false;
        }
        return true;
    }

private:
    bool childIsEqual(const DQFile &a, const DQFile &b, int depth) const
    {
        const auto *folderA = dynamic_cast<const DQFolder *>(&a);
        const auto *folderB = dynamic_cast<const DQFolder *>(&b);
        if (!folderA && !folderB)
            return DQContentComparison::fileIsDuplicateOf(a, b, m_stop);
        if (!folderA || !folderB)
            return false;
        // An empty optional means the pair has not been decided yet; a stored false is an answer
        // too and spares the walk below.
        if (const std::optional<bool> known = m_cache.duplicatedFolders(a.path(), b.path()))
            return *known;
        // Their sizes were compared in the size pass of the folders that hold them.
        const bool equal = isDuplicate(*folderA, *folderB, true, depth + 1);
        // A stop makes the answer false without it being the pair's outcome.
        if (!stopped())
            m_cache.setDuplicatedFolders(a.path(), b.path(), equal);
        return equal;
    }

    // One folder is the other or lies inside it, on a component boundary ("/x/b" holds "/x/b/c"
    // but not "/x/bc/d").
    static bool nested(const DQFolder &folder, const DQFolder &other)
    {
        const QString path = folder.path();
        const QString otherPath = other.path();
        // Only the folder with the shorter path can hold the other. For "/x/b" and "/x/b/c" the
        // lengths are 4 and 6, so the first is tested as the container whichever side it came
        // from.
        const bool mineShorter = path.size() <= otherPath.size();
        const QString &shorter = mineShorter ? path : otherPath;
        const QString &longer = mineShorter ? otherPath : path;
        return DQPath::isSubpath(longer, shorter);
    }

    DQContentComparison::StopCheck m_stop;
    // Being a reference, it can be written to from the const methods above.
    DQNodeCache &m_cache;
};

} // namespace

bool DQFolderComparison::isDuplicate(const DQFolder &folder, const DQNode &other, bool skipChildrenSize)
{
    // The stop test is taken from the first folder alone, and depth counts from 0 at the pair
    // given here.
    return Comparer(folder).isDuplicate(folder, other, skipChildrenSize, 0);
}

bool DQFolderComparison::childrenHaveEqualSize(const DQFolder &folder, const DQFolder &other)
{
    return Comparer(folder).childrenHaveEqualSize(folder, other, 0);
}

bool DQFolderComparison::childrenAreEqual(const DQFolder &folder, const DQFolder &other)
{
    // Runs the content pass alone: for these two folders themselves neither the size pass nor the
    // tests for nesting and incomplete subtrees are made, while pairs of subfolders not yet in the
    // cache do get those two tests through isDuplicate.
    return Comparer(folder).childrenAreEqual(folder, other, 0);
}
