#include "engine/DQFolderListing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// Room for count more elements: exactly that for the first batch, which nearly always holds the
// whole folder, and at least double for later ones, so that a huge folder is copied few times.
template<typename Element>
void growFor(std::vector<Element> &list, size_t count)
{
    const size_t needed = list.size() + count;
    if (needed > list.capacity())
        list.reserve(list.empty() ? needed : std::max(needed, 2 * list.capacity()));
}

// Calls fn(name, length) for each entry of a batch the system read, but "." and "..".
template<typename Fn>
void forEachName(const char *batch, ssize_t length, Fn fn)
{
    for (ssize_t at = 0; at < length;) {
        const auto *entry = reinterpret_cast<const struct dirent64 *>(batch + at);
        at += entry->d_reclen;
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        fn(name, std::strlen(name));
    }
}

} // namespace

DQFolderListing::DQFolderListing(DQFolderListing &&other) noexcept
    : m_names(std::move(other.m_names))
    , m_entries(std::move(other.m_entries))
    , m_complete(other.m_complete)
    , m_asciiOnly(other.m_asciiOnly)
{
    other.clear();
}

DQFolderListing &DQFolderListing::operator=(DQFolderListing &&other) noexcept
{
    m_descriptor = -1;
    m_names = std::move(other.m_names);
    m_entries = std::move(other.m_entries);
    m_complete = other.m_complete;
    m_asciiOnly = other.m_asciiOnly;
    other.clear();
    return *this;
}

void DQFolderListing::clear()
{
    m_descriptor = -1;
    m_names.clear();
    m_entries.clear();
    m_complete = false;
    m_asciiOnly = true;
}

int DQFolderListing::read(int folderDescriptor)
{
    clear();
    m_descriptor = folderDescriptor;
    // One buffer per thread: a walk reads one folder at a time, and listings keep only the names.
    thread_local std::array<char, 32768> buffer;
    for (;;) {
        const ssize_t got = ::getdents64(folderDescriptor, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Measured first, so that the lists grow once per batch rather than step by step.
        size_t batchEntries = 0;
        size_t batchBytes = 0;
        forEachName(buffer.data(), got, [&](const char *, size_t length) {
            ++batchEntries;
            batchBytes += length + 1;
        });
        growFor(m_entries, batchEntries);
        growFor(m_names, batchBytes);
        forEachName(buffer.data(), got, [this](const char *name, size_t length) {
            m_entries.push_back({uint32_t(m_names.size()), uint32_t(length)});
            m_names.insert(m_names.end(), name, name + length + 1);
            m_asciiOnly = m_asciiOnly && isAscii({name, length});
        });
    }
    m_complete = true;
    return 0;
}

bool DQFolderListing::mayHold(std::string_view name) const
{
    if (!m_complete || !m_asciiOnly || !isAscii(name) || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos)
        return true;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (equalIgnoringAsciiCase({this->name(i), m_entries[i].length}, name))
            return true;
    }
    return false;
}

std::optional<struct stat> DQFolderListing::status(std::string_view name, bool followLinks) const
{
    // Read as when the name is appended to the folder's path: a slash before it still leads into
    // the folder, and slashes after it ask nothing more of the entry.
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    if (name.empty())
        name = ".";
    if (m_descriptor < 0 || !mayHold(name))
        return std::nullopt;
    const std::string terminated(name);
    struct stat result;
    if (::fstatat(m_descriptor, terminated.c_str(), &result, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return result;
}

bool DQFolderListing::holdsRegularFile(std::string_view name, bool followLinks) const
{
    const std::optional<struct stat> found = status(name, followLinks);
    return found && S_ISREG(found->st_mode);
}
