#include "collector/DQFileRemovalCheck.h"

#include "engine/DQEntryCheck.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"

namespace {

DQRemovalError refused(int code, const DQFile &file)
{
    return {DQRemovalError::removeRefusedErrorDomain, code, {{DQRemovalError::FilePathKey, file.path()}}};
}

} // namespace

std::optional<DQRemovalError> DQFileRemovalCheck::refusal(const DQFile &file, const GoneInRun &goneInRun)
{
    if (!DQEntryCheck::isAsWalked(file))
        return refused(DQRemovalError::ChangedSinceScanCode, file);
    const std::shared_ptr<DQGroup> group = file.parentGroup();
    // Counted as well as looked for: a group whose members were all removed but one never loses it,
    // even should the marks say otherwise.
    if (!group || group->removedFilesCount() + 1 >= group->childrenCount() || !keptCopy(file, *group, goneInRun))
        return refused(DQRemovalError::NoKeptCopyCode, file);
    return std::nullopt;
}

std::shared_ptr<DQFile> DQFileRemovalCheck::keptCopy(const DQFile &file, const DQGroup &group,
                                                     const GoneInRun &goneInRun)
{
    for (const std::shared_ptr<DQFile> &member : group.childrenSnapshot()) {
        if (member.get() == &file || member->needToRemove() || member->wasRemoved() || member->wasRemovedOutside())
            continue;
        if (goneInRun && goneInRun(*member))
            continue;
        // A second name of the same entry (a hard link, or the entry reached twice) is no second copy.
        if (member->fileIdentity() == file.fileIdentity())
            continue;
        if (DQEntryCheck::isAsWalked(*member))
            return member;
    }
    return nullptr;
}
