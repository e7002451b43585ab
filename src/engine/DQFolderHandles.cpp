#include "engine/DQFolderHandles.h"

#include "engine/DQFolder.h"
#include "engine/DQFolderPath.h"
#include "platform/DQPath.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Few folders are split no further: their order of use is then exactly the order of eviction.
constexpr size_t shardCount = 64;
constexpr size_t smallestSharded = 256;
static_assert(std::has_single_bit(shardCount), "a shard is picked by a mask");

// The blocks of folder paths are allocated one after another: a multiplicative hash spreads their
// addresses. The shard is picked by bits 40 and up, a miss's cell by bits 20 and up, and a place
// in a shard's table by the highest bits.
quint64 spread(const void *folder)
{
    return (quint64(reinterpret_cast<std::uintptr_t>(folder)) >> 4) * 0x9E3779B97F4A7C15ULL;
}

int openRetrying(int folder, const char *name, int flags)
{
    int fd;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A folder that can be opened and, when its walked identity is known, is the one the walk read; -1
// otherwise, and lasting false when that failure says nothing about the folder (no descriptor to
// spare just now).
int openFolder(const QString &path, const DQFileIdentity &walked, bool &lasting)
{
    const QByteArray native = DQPath::toNative(path);
    const int fd = openRetrying(AT_FDCWD, native.constData(), folderFlags);
    if (fd < 0) {
        lasting = errno != EMFILE && errno != ENFILE && errno != ENOMEM;
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 ||
        (walked.isValid() && (quint64(status.st_dev) != walked.device || quint64(status.st_ino) != walked.inode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Folder to its place in a shard's entries. Every file opened beside a folder looks its folder up
// under the shard's lock, so the lookup is kept to one probe of one flat array in the common case:
// open addressing with linear probing, sized once for the shard's capacity at most half full, and
// erasing by shifting the following keys back, so no tombstones build up over a long scan.
class SlotTable
{
public:
    static constexpr size_t none = size_t(-1);

    explicit SlotTable(size_t capacity)
    {
        if (capacity == 0)
            return;
        m_cells.resize(std::bit_ceil(capacity * 2));
        m_shift = 64 - std::countr_zero(m_cells.size());
    }

    size_t size() const { return m_count; }

    size_t find(const void *key) const
    {
        if (m_cells.empty())
            return none;
        for (size_t i = home(key);; i = next(i)) {
            const Cell &cell = m_cells[i];
            if (cell.key == key)
                return cell.slot;
            if (!cell.key)
                return none;
        }
    }

    // key must not be in the table; the table holds at most the capacity it was made for.
    void insert(const void *key, size_t slot)
    {
        size_t i = home(key);
        while (m_cells[i].key)
            i = next(i);
        m_cells[i] = {key, slot};
        ++m_count;
    }

    void erase(const void *key)
    {
        if (m_cells.empty())
            return;
        size_t hole = home(key);
        while (m_cells[hole].key != key) {
            if (!m_cells[hole].key)
                return;
            hole = next(hole);
        }
        // A later key of the run moves into the hole unless its home lies cyclically after the hole
        // (up to the key's own cell): it would then no longer be found from its home.
        for (size_t i = next(hole); m_cells[i].key; i = next(i)) {
            const size_t from = home(m_cells[i].key);
            const bool stays = hole <= i ? (hole < from && from <= i) : (hole < from || from <= i);
            if (!stays) {
                m_cells[hole] = m_cells[i];
                hole = i;
            }
        }
        m_cells[hole] = {};
        --m_count;
    }

private:
    struct Cell
    {
        const void *key = nullptr;
        size_t slot = 0;
    };

    size_t home(const void *key) const
    {
        return size_t(spread(key) >> m_shift);
    }
    size_t next(size_t i) const { return (i + 1) & (m_cells.size() - 1); }

    std::vector<Cell> m_cells;
    int m_shift = 64;
    size_t m_count = 0;
};

} // namespace

struct DQFolderHandles::Shard
{
    // Let go of in clock order: the hand passes over a folder used since it last came by once,
    // and lets go of the first one not used since. A use only marks the folder, so the readers
    // of one folder share its entry without writing to it each time.
    //
    // Once the shard is full a folder takes another's place only when it is asked for again
    // while its last miss is still remembered. When the readers go all over more folders than
    // there is room for, any folder kept gets a few uses before it is let go again, which pays
    // less than the opening, checking and closing of it cost: then most files are opened by their
    // paths, and only a folder asked for in a run gets a place.
    struct Entry
    {
        DQFolderPath folder; // keeps the folder's address from being reused while it is a key
        int fd = -1;         // -1 for a folder that could not be used
        bool used = false;
    };

    // A folder's descriptor is taken for one open under the lock and used after it is let go of:
    // the readers of one folder would otherwise wait for each other's system calls. A descriptor
    // taken is not closed until it is given back (see evictable()).
    struct Taken
    {
        int fd;
        size_t slot;
    };

    // Called under the lock; none for a folder that could not be used.
    std::optional<Taken> take(size_t slot)
    {
        const Entry &entry = entries[slot];
        if (entry.fd < 0)
            return std::nullopt;
        inUse[slot].fetch_add(1, std::memory_order_relaxed);
        return Taken{entry.fd, slot};
    }

    // The open beside a taken descriptor, which it gives back; called without the lock.
    std::optional<int> openIn(const Taken &taken, const char *name, int flags)
    {
        const int fd = openRetrying(taken.fd, name, flags);
        // Released: whoever sees the count drop closes the descriptor only after this open.
        inUse[taken.slot].fetch_sub(1, std::memory_order_release);
        return fd;
    }

    // A place for a new folder: a free one, or that of the folder the clock's hand lets go of. None
    // while every folder is in use by an open. Called under the lock.
    std::optional<size_t> place()
    {
        if (entries.size() < capacity) {
            entries.emplace_back();
            return entries.size() - 1;
        }
        // Two rounds clear every mark: a folder still not let go of by then is in use.
        for (size_t step = 0; step <= 2 * entries.size(); ++step, hand = (hand + 1) % entries.size()) {
            Entry &entry = entries[hand];
            if (!evictable(hand))
                continue;
            if (entry.used) {
                entry.used = false;
                continue;
            }
            const size_t slot = hand;
            hand = (hand + 1) % entries.size();
            slots.erase(entry.folder.identity());
            if (entry.fd >= 0)
                ::close(entry.fd);
            entry = {};
            return slot;
        }
        return std::nullopt;
    }

    // Whether the folder in slot may be let go of now; called under the lock, which every take()
    // holds, so no count rises meanwhile.
    bool evictable(size_t slot) const { return inUse[slot].load(std::memory_order_acquire) == 0; }

    ~Shard()
    {
        for (const Entry &entry : entries) {
            if (entry.fd >= 0)
                ::close(entry.fd);
        }
    }

    // Whether the folder may take a place now; called under the lock.
    bool admits(const void *folder)
    {
        if (entries.size() < capacity)
            return true;
        // Remembered by address alone, one miss per cell: a later miss in the same cell forgets
        // the earlier, and should a folder's block be reused, the other folder only gets its place
        // a little sooner.
        const void *&remembered = missed[size_t(spread(folder) >> 20) & (missed.size() - 1)];
        if (remembered == folder) {
            remembered = nullptr;
            return true;
        }
        remembered = folder;
        return false;
    }

    explicit Shard(size_t capacity)
        : capacity(capacity)
        , slots(capacity)
        , inUse(std::make_unique<std::atomic<quint32>[]>(capacity))
        , missed(std::bit_ceil(std::max<size_t>(capacity / 2, 1)), nullptr)
    {
        entries.reserve(capacity);
    }

    mutable std::mutex mutex;
    const size_t capacity;
    SlotTable slots; // folder to its place in entries
    std::vector<Entry> entries;
    const std::unique_ptr<std::atomic<quint32>[]> inUse; // by slot: opens going on beside its descriptor
    size_t hand = 0;
    std::vector<const void *> missed; // folders refused a place lately, about half as many as fit
};

DQFolderHandles::DQFolderHandles(size_t budget)
{
    const size_t shards = budget >= smallestSharded ? shardCount : 1;
    for (size_t i = 0; i < shards; ++i) {
        m_shards.push_back(std::make_unique<Shard>(budget / shards + (i < budget % shards ? 1 : 0)));
    }
}

DQFolderHandles::~DQFolderHandles() = default;

std::shared_ptr<DQFolderHandles> DQFolderHandles::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<DQFolderHandles> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<DQFolderHandles> handles = current.lock();
    if (!handles) {
        handles = std::make_shared<DQFolderHandles>();
        current = handles;
    }
    return handles;
}

size_t DQFolderHandles::defaultBudget()
{
    static const size_t budget = [] {
        constexpr rlim_t wanted = rlim_t(maxBudget) * 4;
        struct rlimit limit;
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return size_t(0);
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
            struct rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
            if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? wanted : limit.rlim_cur;
        return size_t(std::min<rlim_t>(soft / 4, maxBudget));
    }();
    return budget;
}

DQFolderHandles::Shard &DQFolderHandles::shardOf(const void *folder) const
{
    // One shard or shardCount of them: a power of two either way, so a mask picks one.
    return *m_shards[size_t(spread(folder) >> 40) & (m_shards.size() - 1)];
}

std::optional<int> DQFolderHandles::openBeside(const DQFile &file, const char *name, int flags)
{
    const DQFolderPath *folder = file.folderPath();
    if (!folder || folder->isNull())
        return std::nullopt;
    const void *key = folder->identity();
    Shard &shard = shardOf(key);
    if (shard.capacity == 0)
        return std::nullopt;
    std::optional<Shard::Taken> taken;
    {
        std::lock_guard lock(shard.mutex);
        if (const size_t found = shard.slots.find(key); found != SlotTable::none) {
            Shard::Entry &entry = shard.entries[found];
            if (!entry.used)
                entry.used = true;
            taken = shard.take(found);
            if (!taken)
                return std::nullopt;
        } else if (!shard.admits(key)) {
            return std::nullopt;
        }
    }
    if (taken)
        return shard.openIn(*taken, name, flags);

    // Opened outside the lock: on a cold disk a folder may take a while, and others wait for theirs.
    // Most folders' nodes are gone by now (the tree keeps only those that may be copies); the
    // identity of every file opened beside the folder is checked anyway.
    const std::shared_ptr<DQFolder> parent = file.parentFolder();
    bool lasting = true; // a failure that says nothing about the folder is not kept
    const int opened = openFolder(folder->path(), parent ? parent->fileIdentity() : DQFileIdentity(), lasting);
    if (!lasting)
        return std::nullopt;

    bool known = false; // another reader opened it meanwhile
    bool kept = false;
    {
        std::lock_guard lock(shard.mutex);
        if (const size_t found = shard.slots.find(key); found != SlotTable::none) {
            known = true;
            taken = shard.take(found);
        } else if (const std::optional<size_t> slot = shard.place()) {
            // A new folder is not marked used: one that is asked for once only goes first.
            shard.entries[*slot] = {*folder, opened, false};
            shard.slots.insert(key, *slot);
            taken = shard.take(*slot);
            kept = true;
        }
    }
    if (known && opened >= 0)
        ::close(opened);
    if (taken)
        return shard.openIn(*taken, name, flags);
    if (known || kept || opened < 0)
        return std::nullopt; // a folder that cannot be used
    // Every place is in use by an open going on right now: the folder serves this open only.
    const int fd = openRetrying(opened, name, flags);
    const int error = errno;
    ::close(opened);
    errno = error;
    return fd;
}

size_t DQFolderHandles::heldCount() const
{
    size_t count = 0;
    for (const std::unique_ptr<Shard> &shard : m_shards) {
        std::lock_guard lock(shard->mutex);
        count += shard->slots.size();
    }
    return count;
}

bool DQFolderHandles::holdsFolderOf(const DQFile &file) const
{
    const DQFolderPath *folder = file.folderPath();
    if (!folder || folder->isNull())
        return false;
    const Shard &shard = shardOf(folder->identity());
    std::lock_guard lock(shard.mutex);
    const size_t found = shard.slots.find(folder->identity());
    return found != SlotTable::none && shard.entries[found].fd >= 0;
}
