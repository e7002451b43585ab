#pragma once

#include "engine/DQCompactString.h"
#include "engine/DQFileIdentity.h"
#include "engine/DQFolderPath.h"
#include "engine/DQSandboxIcons.h"
#include "platform/DQObservable.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class DQFile;
class DQNodeDelegate;
class DQSignature;

// A node of the scanned tree (files and folders) or a duplicate group (whose children are its
// members). Nodes are identity objects: they are shared through std::shared_ptr and compared and
// hashed by address, never copied.
//
// Threads: the scan's worker creates and links nodes; afterwards the main thread and background
// queues read and mark them. The announced values ("size" here, "wasRemoved" in DQFile) are
// stored under the node's lock and announced on the main thread around the store, the changing
// thread waiting; "needToRemove" is announced only when it changes on the main thread (the marking
// queue publishes its marks in batches, see DQFile). The other plain fields have one writer at a
// time.
//
// A million scanned files must fit comfortably in memory, so a node keeps only what every node
// needs; values made on request (type identifier, signature, name) live in an extras block that
// is allocated the first time one of them is needed. The node's own text (a walked file's name,
// otherwise the whole path) is compact: short names take no heap block at all.
class DQNode : public DQObservable, public std::enable_shared_from_this<DQNode>
{
public:
    using Children = std::vector<std::shared_ptr<DQFile>>;

    virtual ~DQNode();
    DQNode(const DQNode &) = delete;
    DQNode &operator=(const DQNode &) = delete;

    // A scanned node's full path; a group answers its first member's. Safe to read on any thread
    // while another thread gives the node a new path. A file the walk made keeps only its name
    // beside its folder's path, which all the folder's entries share: its path is put together
    // on every request.
    virtual QString path() const;
    void setPath(const QString &path);
    // The last component of path(), without putting the whole path together.
    QString fileName() const;
    // fileName() as a view of the node's own Latin-1 characters, when the walk gave it the name
    // and it has no others; a null view otherwise (then only fileName() answers).
    QLatin1StringView latin1FileName() const;

    // The bytes DQPath::toNative makes of a text, for system calls: put on the stack when they
    // fit, so that asking for them allocates nothing.
    class NativeBytes
    {
    public:
        NativeBytes() = default;
        NativeBytes(const NativeBytes &) = delete;
        NativeBytes &operator=(const NativeBytes &) = delete;
        // Null-terminated; valid while this object lives and is not filled again.
        const char *bytes() const { return m_bytes; }

    private:
        friend class DQNode;
        static constexpr qsizetype stackCapacity = 1024;
        void assign(QByteArray bytes);
        char m_stack[stackCapacity];
        QByteArray m_other;
        const char *m_bytes = m_stack;
    };
    // The native bytes of fileName() and of path(), made from the node's own text and folder
    // path without a QString in between.
    void nativeName(NativeBytes &out) const;
    void nativePath(NativeBytes &out) const;
    // The folder path the walk filed the node beside, fileName() being the rest of its path; null
    // when the node keeps its whole path or was given another one since.
    const DQFolderPath *folderPath() const;

    // A display name: none for scanned nodes, a member's title for a group.
    QString name() const;
    void setName(const QString &name);

    // Logical size in bytes; a folder's is the sum of its children's. The setter announces "size".
    quint64 size() const;
    void setSize(quint64 size);

    // Bytes allocated on disk; a folder's is the sum of its children's.
    quint64 sizeOnDisk() const { return m_sizeOnDisk; }
    void setSizeOnDisk(quint64 sizeOnDisk) { m_sizeOnDisk = sizeOnDisk; }

    // A DQNodeType code; 0 while not known.
    virtual int type() const;
    void setType(int type);

    // Device and inode of the file system entry, as the walk found them.
    DQFileIdentity fileIdentity() const;
    void setFileIdentity(const DQFileIdentity &identity);
    quint64 inodeNumber() const { return m_inode; }

    virtual QDateTime creationDate() const;
    virtual QDateTime modifiedDate() const;

    // The preferred type identifier for the path's extension, made once.
    QString uti() const;

    // The content signature, made on first request (it reads the file) and kept until released.
    std::shared_ptr<const DQSignature> signature() const;
    void releaseSignature() const;
    // A group takes over the signature of the member it added last.
    void setSignature(std::shared_ptr<const DQSignature> signature);

    // Where the node's icon comes from: the workspace icon of its path, none without a path. The
    // view makes the image on the GUI thread.
    DQIconSource iconSource() const;

    // A folder's files and subfolders, a group's members, in the order added. The list is changed
    // by its one owner at a time (the walk, later the result store's queue).
    const Children &children() const;
    // A copy taken under the node's lock, for readers on other threads than the list's owner.
    Children childrenSnapshot() const;
    void addChild(std::shared_ptr<DQFile> child);
    // Room for count children, for a folder that knows how many entries it will get.
    void reserveChildren(size_t count);
    void removeChild(const DQFile *child);

    // Stored by the subclasses; kept equal to the number of children by addChild/removeChild.
    virtual quint64 childrenCount() const;
    virtual void setChildrenCount(quint64 count);

    DQNodeDelegate *delegate() const;
    void setDelegate(DQNodeDelegate *delegate);

    QUrl previewItemURL() const;
    QString previewItemTitle() const { return name(); }
    QString description() const { return path(); }

protected:
    // A node that gathers members (a group). Its extras, the block for its name and a list for its
    // first two members are made at once, on the thread that makes it: groups are made ahead on
    // the reading threads, where the memory the freed nodes of a scan left behind lies, rather
    // than piece by piece on the thread that fills them.
    DQNode();
    // A scanned file or folder, which gets its extras only when one of them is asked for.
    struct Scanned
    {
        explicit Scanned() = default;
    };
    explicit DQNode(Scanned) {}
    // Called by setPath while the node still has its old path.
    virtual void pathWillChange() {}
    // The path a node is made with, before any other thread can see it.
    void setInitialPath(const QString &path) { m_path = DQCompactString(path); }
    // The same as the path of an entry named name in the folder.
    void setInitialPath(const DQFolderPath &folder, const QString &name)
    {
        m_folder = folder;
        m_path = DQCompactString(name);
    }

    // The size a node is made with: no other thread sees the node yet, and nobody observes it.
    void setInitialSize(quint64 size) { m_size.store(size, std::memory_order_relaxed); }

    // Values of a subclass that only some of its nodes need, kept in a block of their own that
    // the node's extras point to, so that the subclass spends no pointer of its own on them.
    struct SubclassExtras
    {
        virtual ~SubclassExtras() = default;
    };
    // The slot of the subclass's block; asking for it makes the node's extras.
    std::atomic<SubclassExtras *> &subclassExtrasSlot() const;
    SubclassExtras *existingSubclassExtras() const;
    // The group the node is a member of (a DQGroup), held weakly; none when not set.
    std::shared_ptr<DQNode> containingGroup() const;
    void setContainingGroup(const std::shared_ptr<DQNode> &group);

    // The node's lock: a recursive mutex shared by the nodes whose addresses fall into one stripe.
    // Hold it only for short stores and reads; never across a call that may take another node's
    // lock or wait for the main thread.
    std::recursive_mutex &nodeLock() const;

    // Boolean fields of the subclasses, packed into one word; every change is an atomic
    // read-modify-write, so flags written by different threads never undo each other.
    enum Flag : quint32 {
        FlagRemoveForbidden = 1u << 0,
        FlagNeedToRemove = 1u << 1,
        FlagIgnore = 1u << 2,
        FlagWasRemoved = 1u << 3,
        FlagPathComponentsCorrupted = 1u << 4,
        FlagTempRemoveForbidden = 1u << 5,
        FlagWasRemovedOutside = 1u << 6,
        FlagChildrenInvisible = 1u << 7,
        FlagChildrenUndeletable = 1u << 8,
        FlagAllChildrenIgnored = 1u << 9,
        FlagSubtreeIncomplete = 1u << 10,
        FlagBookmarkDue = 1u << 11,
        // The type was worked out from the name and came out unknown: it is not asked again
        // until the path changes.
        FlagTypeWorkedOut = 1u << 12,
        // A group was stored at some time; until then there is no group to look for (set after the
        // group is stored, and never cleared).
        FlagGroupStored = 1u << 13,
        // Set once the node was given a path after it was made, or may have the subclass's
        // block: until then their lookups, a block or two away, are spared (never cleared).
        FlagRenamed = 1u << 14,
        FlagSubclassExtras = 1u << 15,
    };
    bool flag(Flag flag) const { return (m_flags.load(std::memory_order_acquire) & flag) != 0; }
    void setFlag(Flag flag, bool on) const;

    // The block kept in slot, made (as a Made) by whichever thread asks first (the others take
    // that one).
    template<typename Block, typename Made = Block>
    static Made &blockIn(std::atomic<Block *> &slot)
    {
        Block *existing = slot.load(std::memory_order_acquire);
        if (existing)
            return static_cast<Made &>(*existing);
        auto made = std::make_unique<Made>();
        Block *offered = made.get();
        if (slot.compare_exchange_strong(existing, offered, std::memory_order_acq_rel, std::memory_order_acquire)) {
            made.release();
            return static_cast<Made &>(*offered);
        }
        return static_cast<Made &>(*existing);
    }

    int storedType() const { return m_type.load(std::memory_order_acquire); }
    // Stores the type unless one was stored meanwhile; answers the type now stored.
    int adoptTypeIfUnknown(int type) const;

private:
    struct Extras;
    Extras &extras() const;
    Extras *existingExtras() const { return m_extras.load(std::memory_order_acquire); }
    // The path the node was given after it was made, if it was.
    const QString *renamedPath() const;
    // The byte of m_flags from bit shift on.
    quint32 placeIn(unsigned shift) const;
    void setPlaceIn(unsigned shift, quint32 place);

    DQFolderPath m_folder;  // null when m_path is the whole path
    DQCompactString m_path; // the whole path, or the name in m_folder
    std::atomic<quint64> m_size{0};
    quint64 m_sizeOnDisk = 0;
    quint64 m_inode = 0; // the device is kept as a place in m_flags (see fileIdentity())
    mutable std::atomic<Extras *> m_extras{nullptr};
    mutable std::atomic<int> m_type{0};
    // The Flag bits below, and in its two top bytes the places of the node's device and delegate.
    mutable std::atomic<quint32> m_flags{0};
};
