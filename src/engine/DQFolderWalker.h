#pragma once

#include "engine/DQFolderListing.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// A physical walk of one folder tree, relative to each folder's descriptor: a folder is opened
// through its parent's descriptor, its names are read once and each entry's status is taken
// relative to it, so no lookup ever goes through the whole path again. Paths are built only when
// asked for.
//
// It reports what the system's fts reports for a physical walk that stays on the root's device,
// never changes the working directory and sorts each folder's entries by their names' bytes:
// every folder before (Folder) and after (FolderEnd) its content, links as links, the root
// followed when it is a link (when asked to), a folder that cannot be opened (Unreadable, in place
// of its FolderEnd), an entry without status (NoStatus), a folder that is one of the folders
// above it (Cycle, not entered), and a folder on another device reported but not entered. A path
// longer than the system accepts gets no status, as a lookup of that path would. Reading a
// folder's names may also fail after some were read: its content is reported and then the
// folder as Failed, in place of its FolderEnd, with the error.
//
// A folder's names are read before it is reported, so that the listing can answer questions
// about the folder's content at its Folder visit; each entry's status is taken when the entry
// comes up. Descriptors are held for the open folders down to a depth; deeper folders let theirs
// go once their content is taken up, and their entries are looked up by their path. Used by one
// thread at a time.
class DQFolderWalker
{
public:
    enum class Visit {
        Folder,       // a folder, before its content
        FolderEnd,    // a folder after its content, or a folder skipped or on another device
        File,         // a regular file
        Special,      // a FIFO, socket or device
        Link,         // a symbolic link
        DanglingLink, // the root, a link that leads nowhere (followed roots only)
        Unreadable,   // a folder that could not be opened, after its Folder visit
        NoStatus,     // an entry whose status could not be taken
        Failed,       // a folder whose names could not all be read, after its content
        Cycle,        // a folder that is one of the open folders above it
    };

    // Open folders that keep their descriptor; below them folders are opened by their path.
    static constexpr size_t heldDescriptors = 32;

    // A folder another walker listed and handed on (see takeListing).
    struct Listed
    {
        Listed() = default;
        Listed(const Listed &) = delete;
        Listed &operator=(const Listed &) = delete;
        ~Listed();

        struct stat status;
        DQFolderListing listing;
        // The folder's descriptor the names were read through, owned here; -1 when not handed on.
        int descriptor = -1;
    };

    // rootPath in native bytes, as the paths of the entries begin with it.
    DQFolderWalker(const QByteArray &rootPath, bool followRoot);
    // The walk of a folder that another walker listed: the names already read (and the descriptor
    // they were read through, when handed on) serve while the root's path, never followed, still
    // leads to the folder they were read from; otherwise the root is opened by its path and read
    // again. When it cannot be opened the root is taken as any other root is.
    DQFolderWalker(const QByteArray &rootPath, std::unique_ptr<Listed> listed);
    ~DQFolderWalker();
    DQFolderWalker(const DQFolderWalker &) = delete;
    DQFolderWalker &operator=(const DQFolderWalker &) = delete;

    // Moves to the next visit; false when the walk is over.
    bool next();

    Visit visit() const { return m_visit; }
    // 0 for the root.
    int level() const { return m_level; }
    // Of the entry visited; zeroes for NoStatus.
    const struct stat &status() const;
    // The system's error for Unreadable, NoStatus and Failed; 0 otherwise.
    int error() const { return m_error; }
    // The entry's own name; the root's is what follows its last slash ("/" for "/", all of a path
    // without one).
    std::string_view name() const;
    // The entry's path: the folder's path, a slash (none after a path that ends in one) and the
    // name.
    QByteArray path() const;

    // At a Folder visit: its content is not walked; its FolderEnd comes next.
    void skip();
    // At a Folder visit: skip(), handing on the folder's status and names for a walker of its own
    // (null when they were not read whole), with withDescriptor its open descriptor too, which
    // spares the next walker opening it again.
    std::unique_ptr<Listed> takeListing(bool withDescriptor = false);
    // At a Folder visit: the folder's names when it could be opened and read; null otherwise.
    const DQFolderListing *listing() const;
    // A value the caller keeps with the open folder visited (Folder), handed back at its
    // FolderEnd, Unreadable and Failed visits; null unless set.
    void setTag(void *tag);
    void *tag() const;

private:
    struct OpenFolder
    {
        int descriptor = -1;
        int openError = 0;
        int listError = 0;
        size_t nameOffset = 0; // where its name begins in m_path
        size_t pathLength = 0; // of its path in m_path
        struct stat status;
        DQFolderListing listing;
        std::vector<uint32_t> order; // of its names, sorted
        size_t nextChild = 0;
        bool started = false; // its content has been taken up
        bool skipped = false;
        bool otherDevice = false;
        void *tag = nullptr;
    };

    // Opens the folder on top (by name from its parent, or by path) and reads its names.
    void openTop(const char *name, bool followLinks);
    // The first step of a walker made with a listed folder; false when the root is to be taken
    // as any other.
    bool startListed();
    // Sorts the names of the folder on top.
    void sortChildren();
    // The status of the entry of the folder on top with that name; 0 or the error.
    int childStatus(const char *name, size_t nameLength, struct stat &status);
    void closeTop();
    void pushFolder(const char *name, size_t nameLength, const struct stat &status);
    void popFolder();
    bool nextInTop();
    // The visit of the folder on top itself; it is closed at the next step.
    bool leaveTop(Visit visit, int error);
    Visit kindOf(const struct stat &status) const;

    QByteArray m_rootPath;
    bool m_followRoot = false;
    std::unique_ptr<Listed> m_listed;
    bool m_started = false;
    dev_t m_rootDevice = 0;

    // The path of the folder on top, or of the root while it is the entry visited.
    std::string m_path;
    // Open folders, outermost first; m_depth of them are in use, the rest keep their memory.
    std::vector<std::unique_ptr<OpenFolder>> m_folders;
    size_t m_depth = 0;

    Visit m_visit = Visit::NoStatus;
    int m_level = 0;
    int m_error = 0;
    // Whether the entry visited is a child of the folder on top (the one named at m_childIndex in
    // its listing); otherwise it is the folder on top itself, or with nothing open the root.
    bool m_child = false;
    uint32_t m_childIndex = 0;
    struct stat m_childStatus;
    bool m_leaving = false; // the folder on top had its last visit
    struct stat m_rootStatus;
};
