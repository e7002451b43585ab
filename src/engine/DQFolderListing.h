#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The names in one open folder, read once through its descriptor, and the answers they give about
// single names in it. A walk reads each folder's names anyway; asking them whether the folder
// holds some marker file spares a lookup by path that nearly always fails.
//
// The answers are those a status call on the folder's path followed by the name would give: a
// name the listing cannot rule out is looked up relative to the descriptor, which also settles
// links, permissions and file systems that ignore case. The listing rules a name out only when it
// was read whole and every name in it, and the name asked for, is ASCII: there a lookup can only
// find an entry spelled the same up to ASCII case.
//
// Owned by one thread at a time; it does not own the descriptor.
class DQFolderListing
{
public:
    DQFolderListing() = default;
    DQFolderListing(const DQFolderListing &) = delete;
    DQFolderListing &operator=(const DQFolderListing &) = delete;
    // The names move, the descriptor does not: the new owner attaches its own.
    DQFolderListing(DQFolderListing &&other) noexcept;
    DQFolderListing &operator=(DQFolderListing &&other) noexcept;

    // Forgets the previous names and reads those of the folder open at folderDescriptor, without
    // "." and "..". 0, or the error that ended the reading (the names read before it are kept).
    int read(int folderDescriptor);
    void clear();
    // The descriptor was closed: the names stay, the answers are no longer asked of it.
    void forgetDescriptor() { m_descriptor = -1; }
    // The names were read from another descriptor of the same folder: this one answers now.
    void attach(int folderDescriptor) { m_descriptor = folderDescriptor; }

    int descriptor() const { return m_descriptor; }
    size_t size() const { return m_entries.size(); }
    // NUL-terminated, in the order the folder gave them.
    const char *name(size_t index) const { return m_names.data() + m_entries[index].offset; }
    size_t nameLength(size_t index) const { return m_entries[index].length; }
    // Whether every name was read.
    bool isComplete() const { return m_complete; }

    // The status of the entry the name (which may hold slashes) leads to in this folder, links
    // followed or not; none when nothing is there or it cannot be reached.
    std::optional<struct stat> status(std::string_view name, bool followLinks) const;
    bool exists(std::string_view name, bool followLinks) const { return status(name, followLinks).has_value(); }
    bool holdsRegularFile(std::string_view name, bool followLinks) const;

private:
    // Whether a lookup of the name in this folder may find something.
    bool mayHold(std::string_view name) const;

    struct Entry
    {
        uint32_t offset;
        uint32_t length;
    };
    int m_descriptor = -1;
    std::vector<char> m_names;
    std::vector<Entry> m_entries;
    bool m_complete = false;
    bool m_asciiOnly = true;
};
