/*
 * Walks a folder tree depth first, one visit per next() call, with the stack m_folders in place of
 * recursion. A folder is pushed, and opened unless it is on another device, before its Folder
 * visit; later calls sort its children and take them one by one. It is popped one call after its
 * last visit, so that the accessors can still describe it there. These read the state next() left
 * behind, so a reference or view they return is to be used before the following call. The levels
 * share the text in m_path, each keeping the length of its own part.
 */
#include "engine/DQFolderWalker.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// O_DIRECTORY makes the open fail when the name has come to mean something other than a folder
// since its status was taken.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A lookup of a path this long fails before it reaches the disk; the entry gets that error, as it
// would from a status call on its path.
bool isTooLong(size_t pathLength)
{
    // PATH_MAX counts the terminating zero: were it 4096, a path of 4095 bytes would pass and one
    // of 4096 would not.
    return pathLength >= size_t(PATH_MAX);
}

} // namespace

DQFolderWalker::DQFolderWalker(const QByteArray &rootPath, bool followRoot)
    : m_rootPath(rootPath), m_followRoot(followRoot)
{
    std::memset(&m_rootStatus, 0, sizeof m_rootStatus);
}

DQFolderWalker::DQFolderWalker(const QByteArray &rootPath, std::unique_ptr<Listed> listed)
    : DQFolderWalker(rootPath, false)
{
    m_listed = std::move(listed);
}

DQFolderWalker::~DQFolderWalker()
{
    // A walk given up midway still has folders on the stack, and their descriptors are closed only
    // by popping them.
    while (m_depth > 0)
        popFolder();
}

const struct stat &DQFolderWalker::status() const
{
    if (m_child)
        return m_childStatus;
    if (m_depth > 0)
        return m_folders[m_depth - 1]->status;
    return m_rootStatus;
}

std::string_view DQFolderWalker::name() const
{
    if (m_child) {
        const DQFolderListing &listing = m_folders[m_depth - 1]->listing;
        return {listing.name(m_childIndex), listing.nameLength(m_childIndex)};
    }
    // The root folder is left to the code below, since its nameOffset is 0 and would give the
    // whole path. For a deeper folder "/a/b" the offset is 3 and the length 4, which gives "b".
    if (m_depth > 1) {
        const OpenFolder &top = *m_folders[m_depth - 1];
        return std::string_view(m_path).substr(top.nameOffset, top.pathLength - top.nameOffset);
    }
    // The root's name is what follows its last slash; "/" is its own name.
    const std::string_view root(m_rootPath.constData(), size_t(m_rootPath.size()));
    const size_t slash = root.rfind('/');
    if (slash == std::string_view::npos || root == "/")
        return root;
    return root.substr(slash + 1);
}

QByteArray DQFolderWalker::path() const
{
    if (m_depth == 0)
        return m_rootPath;
    const OpenFolder &top = *m_folders[m_depth - 1];
    // Only pathLength bytes count: popFolder does not shorten m_path, so the text of a subfolder
    // already left may still follow them.
    QByteArray result(m_path.data(), qsizetype(top.pathLength));
    if (m_child) {
        if (!result.endsWith('/'))
            result.append('/');
        const std::string_view own = name();
        result.append(own.data(), qsizetype(own.size()));
    }
    return result;
}

void DQFolderWalker::skip()
{
    if (m_depth > 0 && !m_child && m_visit == Visit::Folder)
        m_folders[m_depth - 1]->skipped = true;
}

DQFolderWalker::Listed::~Listed()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

std::unique_ptr<DQFolderWalker::Listed> DQFolderWalker::takeListing(bool withDescriptor)
{
    if (m_depth == 0 || m_child || m_visit != Visit::Folder)
        return nullptr;
    // Comes before the checks, so the folder's content is left out of this walk even when null is
    // returned.
    skip();
    OpenFolder &top = *m_folders[m_depth - 1];
    if (top.descriptor < 0 || top.listError != 0 || !top.listing.isComplete())
        return nullptr;
    auto listed = std::make_unique<Listed>();
    listed->status = top.status;
    listed->listing = std::move(top.listing);
    if (withDescriptor) {
        // The folder is skipped here: its descriptor has no more use in this walk.
        listed->descriptor = std::exchange(top.descriptor, -1);
        top.listing.forgetDescriptor();
    }
    return listed;
}

bool DQFolderWalker::startListed()
{
    // Taken into a local, so the listing serves one attempt only and a descriptor not taken over
    // below is closed on return.
    const std::unique_ptr<Listed> listed = std::move(m_listed);
    struct stat now;
    int descriptor = -1;
    // The descriptor handed on is of the folder listed; it serves while the path still leads there.
    if (listed->descriptor >= 0 && ::fstatat(AT_FDCWD, m_rootPath.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(now.st_mode) && now.st_dev == listed->status.st_dev && now.st_ino == listed->status.st_ino) {
        // Ownership moves to this walk; left in place, the descriptor would be closed by Listed's
        // destructor while the walk still uses it.
        descriptor = std::exchange(listed->descriptor, -1);
    } else {
        descriptor = ::openat(AT_FDCWD, m_rootPath.constData(), folderFlags | O_NOFOLLOW);
        if (descriptor < 0)
            return false;
        // The status is taken from the open descriptor, not from the path, so that it and the
        // names describe the same folder even if the path changes in between.
        if (::fstat(descriptor, &now) != 0) {
            ::close(descriptor);
            return false;
        }
    }
    m_rootStatus = now;
    m_rootDevice = now.st_dev;
    m_visit = Visit::Folder;
    m_level = 0;
    // Must come before the descriptor is stored, because pushFolder resets the slot and sets its
    // descriptor to -1.
    pushFolder(nullptr, 0, now);
    OpenFolder &top = *m_folders[0];
    top.descriptor = descriptor;
    // Another folder under the same name since it was listed: its own names count.
    if (now.st_dev == listed->status.st_dev && now.st_ino == listed->status.st_ino) {
        top.listing = std::move(listed->listing);
        top.listing.attach(descriptor);
    } else {
        top.listError = top.listing.read(descriptor);
    }
    return true;
}

const DQFolderListing *DQFolderWalker::listing() const
{
    if (m_depth == 0 || m_child || m_visit != Visit::Folder)
        return nullptr;
    const OpenFolder &top = *m_folders[m_depth - 1];
    // At a Folder visit the descriptor is missing when the folder is on another device, could not
    // be opened, or had its descriptor handed on by takeListing.
    return top.descriptor >= 0 ? &top.listing : nullptr;
}

void DQFolderWalker::setTag(void *tag)
{
    if (m_depth > 0 && !m_child)
        m_folders[m_depth - 1]->tag = tag;
}

void *DQFolderWalker::tag() const
{
    if (m_depth > 0 && !m_child)
        return m_folders[m_depth - 1]->tag;
    return nullptr;
}

bool DQFolderWalker::next()
{
    m_child = false;
    m_error = 0;
    if (!m_started) {
        m_started = true;
        if (m_listed && startListed())
            return true;
        // A root that is a link is followed when asked; one that leads nowhere is reported as such.
        const int result =
            ::fstatat(AT_FDCWD, m_rootPath.constData(), &m_rootStatus, m_followRoot ? 0 : AT_SYMLINK_NOFOLLOW);
        // Saved at once, since the second fstatat below may overwrite errno. ENOENT alone does not
        // tell a missing root from a link to a missing target; the second call, which does not
        // follow the link, does.
        const int error = result != 0 ? errno : 0;
        if (result != 0 && m_followRoot && error == ENOENT &&
            ::fstatat(AT_FDCWD, m_rootPath.constData(), &m_rootStatus, AT_SYMLINK_NOFOLLOW) == 0) {
            m_visit = Visit::DanglingLink;
            m_level = 0;
            return true;
        }
        if (result != 0) {
            m_error = error;
            std::memset(&m_rootStatus, 0, sizeof m_rootStatus);
            m_visit = Visit::NoStatus;
            m_level = 0;
            return true;
        }
        m_visit = kindOf(m_rootStatus);
        m_level = 0;
        if (m_visit == Visit::Folder) {
            m_rootDevice = m_rootStatus.st_dev;
            pushFolder(nullptr, 0, m_rootStatus);
            // A failure to open is only recorded here. The root still gets its Folder visit, and
            // the next call reports it as Unreadable.
            openTop(m_rootPath.constData(), m_followRoot);
        }
        return true;
    }
    // Reached after a root that is not a folder, which has a single visit, and on calls made after
    // the walk is over.
    if (m_depth == 0)
        return false;
    if (m_leaving) {
        m_leaving = false;
        popFolder();
        if (m_depth == 0)
            return false;
        return nextInTop();
    }
    OpenFolder &top = *m_folders[m_depth - 1];
    // The content is taken up one call after the Folder visit, which gives the caller the time
    // between to use skip(), takeListing() or setTag().
    if (!top.started) {
        top.started = true;
        // Tested before the descriptor: a folder on another device was never opened and would
        // otherwise be reported as Unreadable with error 0. A skipped folder that failed to open
        // ends with FolderEnd as well.
        if (top.skipped || top.otherDevice)
            return leaveTop(Visit::FolderEnd, 0);
        if (top.descriptor < 0)
            return leaveTop(Visit::Unreadable, top.openError);
        sortChildren();
    }
    return nextInTop();
}

bool DQFolderWalker::nextInTop()
{
    OpenFolder &top = *m_folders[m_depth - 1];
    if (top.nextChild >= top.order.size())
        return leaveTop(top.listError != 0 ? Visit::Failed : Visit::FolderEnd, top.listError);
    // The position moves on before the child is entered, so the walk resumes at the next sibling
    // once that child is popped.
    const uint32_t index = top.order[top.nextChild++];
    // Stays valid through pushFolder below: growing m_folders moves the pointers, not the
    // OpenFolder objects that own the listings.
    const char *childName = top.listing.name(index);
    const size_t nameLength = top.listing.nameLength(index);
    m_error = childStatus(childName, nameLength, m_childStatus);
    Visit visit = Visit::NoStatus;
    if (m_error != 0) {
        std::memset(&m_childStatus, 0, sizeof m_childStatus);
    } else {
        visit = kindOf(m_childStatus);
        // Inode numbers repeat across devices, so both numbers must match. A match turns the visit
        // into Cycle, which ends the loop and keeps the folder from being pushed, so the walk
        // cannot descend forever.
        for (size_t level = 0; visit == Visit::Folder && level < m_depth; ++level) {
            const struct stat &open = m_folders[level]->status;
            if (open.st_ino == m_childStatus.st_ino && open.st_dev == m_childStatus.st_dev)
                visit = Visit::Cycle;
        }
    }
    if (visit == Visit::Folder) {
        pushFolder(childName, nameLength, m_childStatus);
        if (!m_folders[m_depth - 1]->otherDevice)
            openTop(childName, false);
        m_visit = Visit::Folder;
        // The depth already counts the folder just pushed. A folder right below the root has depth
        // 2 and so level 1, the same as a file there, which gets the unchanged depth 1.
        m_level = int(m_depth) - 1;
        return true;
    }
    m_child = true;
    m_childIndex = index;
    m_visit = visit;
    m_level = int(m_depth);
    return true;
}

int DQFolderWalker::childStatus(const char *name, size_t nameLength, struct stat &status)
{
    const OpenFolder &top = *m_folders[m_depth - 1];
    // Under "/usr" the name "lib" makes 4 + 1 + 3 = 8 bytes; under "/" no slash is added and it
    // makes 1 + 3 = 4.
    const bool separated = top.pathLength == 0 || m_path[top.pathLength - 1] != '/';
    if (isTooLong(top.pathLength + (separated ? 1 : 0) + nameLength))
        return ENAMETOOLONG;
    if (top.descriptor >= 0)
        return ::fstatat(top.descriptor, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    // Cuts off what a subfolder already left may have put here. The same cut after the lookup
    // leaves m_path as the path of the folder on top again.
    m_path.resize(top.pathLength);
    if (separated)
        m_path.push_back('/');
    m_path.append(name, nameLength);
    const int error = ::fstatat(AT_FDCWD, m_path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    m_path.resize(top.pathLength);
    return error;
}

bool DQFolderWalker::leaveTop(Visit visit, int error)
{
    m_visit = visit;
    m_error = error;
    m_level = int(m_depth) - 1;
    m_leaving = true;
    return true;
}

void DQFolderWalker::pushFolder(const char *name, size_t nameLength, const struct stat &status)
{
    // Slots are reused from one sibling to the next, so every field has to be reset below or it
    // would carry over from an earlier folder.
    if (m_folders.size() <= m_depth)
        m_folders.push_back(std::make_unique<OpenFolder>());
    OpenFolder &folder = *m_folders[m_depth];
    if (m_depth == 0) {
        m_path.assign(m_rootPath.constData(), size_t(m_rootPath.size()));
        folder.nameOffset = 0;
    } else {
        m_path.resize(m_folders[m_depth - 1]->pathLength);
        if (m_path.empty() || m_path.back() != '/')
            m_path.push_back('/');
        folder.nameOffset = m_path.size();
        m_path.append(name, nameLength);
    }
    folder.pathLength = m_path.size();
    folder.descriptor = -1;
    folder.openError = 0;
    folder.listError = 0;
    folder.status = status;
    folder.listing.clear();
    folder.order.clear();
    folder.nextChild = 0;
    folder.started = false;
    folder.skipped = false;
    // Relies on m_rootDevice being set before the first child is pushed; the root itself is never
    // on another device.
    folder.otherDevice = m_depth > 0 && status.st_dev != m_rootDevice;
    folder.tag = nullptr;
    ++m_depth;
}

void DQFolderWalker::popFolder()
{
    OpenFolder &top = *m_folders[m_depth - 1];
    if (top.descriptor >= 0)
        ::close(top.descriptor);
    top.descriptor = -1;
    top.listing.forgetDescriptor();
    --m_depth;
}

void DQFolderWalker::openTop(const char *name, bool followLinks)
{
    OpenFolder &top = *m_folders[m_depth - 1];
    const OpenFolder *parent = m_depth > 1 ? m_folders[m_depth - 2].get() : nullptr;
    // Without following, a folder replaced by a link after its status was taken fails to open
    // instead of leading the walk elsewhere.
    const int flags = folderFlags | (followLinks ? 0 : O_NOFOLLOW);
    int descriptor = -1;
    if (parent && parent->descriptor >= 0)
        descriptor = ::openat(parent->descriptor, name, flags);
    else if (parent)
        descriptor = ::openat(AT_FDCWD, m_path.c_str(), flags); // m_path is this folder's path here
    else
        descriptor = ::openat(AT_FDCWD, m_rootPath.constData(), flags);
    if (descriptor < 0) {
        top.openError = errno;
        return;
    }
    top.descriptor = descriptor;
    // An error here does not stop the walk: the names read so far are visited first, and nextInTop
    // reports the error at the end.
    top.listError = top.listing.read(descriptor);
}

void DQFolderWalker::sortChildren()
{
    OpenFolder &top = *m_folders[m_depth - 1];
    const DQFolderListing &listing = top.listing;
    // Indices are sorted and the names stay where they are: "b" and "a" at 0 and 1 give the order
    // 1, 0. strcmp compares unsigned bytes, so "B" comes before "a".
    top.order.resize(listing.size());
    for (size_t i = 0; i < top.order.size(); ++i)
        top.order[i] = uint32_t(i);
    std::sort(top.order.begin(), top.order.end(),
              [&listing](uint32_t a, uint32_t b) { return std::strcmp(listing.name(a), listing.name(b)) < 0; });
    // Past the held depth the folder lets its descriptor go: its entries are looked up by their
    // path.
    if (m_depth > heldDescriptors) {
        ::close(top.descriptor);
        // The -1 sends childStatus and openTop to their lookups by path, and keeps popFolder from
        // closing the same number twice.
        top.descriptor = -1;
        top.listing.forgetDescriptor();
    }
}

DQFolderWalker::Visit DQFolderWalker::kindOf(const struct stat &status) const
{
    if (S_ISDIR(status.st_mode))
        return Visit::Folder;
    if (S_ISLNK(status.st_mode))
        return Visit::Link;
    if (S_ISREG(status.st_mode))
        return Visit::File;
    return Visit::Special;
}
