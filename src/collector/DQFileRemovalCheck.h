#pragma once

#include "collector/DQRemovalError.h"

#include <functional>
#include <memory>
#include <optional>

class DQFile;
class DQGroup;

// What must hold before a marked copy is touched: it is still the entry the scan read (same device,
// inode, size, modification and change time, a folder with everything below it), and its group
// keeps another copy that stays: unmarked, not removed, a different entry on disk, itself still as
// the scan read it. So no removal can take the last copy of a content, whatever changed on disk
// since the scan or whatever the marks say. Reads the disk; any thread.
class DQFileRemovalCheck
{
public:
    // Whether a member went earlier in the same run (its removal is not published yet).
    using GoneInRun = std::function<bool(const DQFile &member)>;

    // Why the file must stay; nothing when it may go.
    static std::optional<DQRemovalError> refusal(const DQFile &file, const GoneInRun &goneInRun);
    // The member that keeps the content when the file goes; none when there is no such member.
    static std::shared_ptr<DQFile> keptCopy(const DQFile &file, const DQGroup &group, const GoneInRun &goneInRun);
};
