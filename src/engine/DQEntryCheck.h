#pragma once

#include <sys/stat.h>

class DQFile;

// Whether a scanned entry is still the one the walk read: the same device and inode (a name
// replaced by another file is no longer it), the same size for a file, and the same modification
// and status-change times to the nanosecond. A folder is checked with everything below it, so a
// folder whose files were written to, added, removed or renamed no longer passes.
//
// The scan asks this of every member before a group is handed over: content compared while it
// was being changed proves nothing, and two names of one inode are only one copy while both
// names still lead to it. Reads the disk (lstat), never follows a link, any thread.
class DQEntryCheck
{
public:
    // Keeps on the node what the check compares later: identity and times from the walk's status.
    static void recordWalked(DQFile &entry, const struct stat &status);
    static bool isAsWalked(const DQFile &entry);
};
