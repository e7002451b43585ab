#include "engine/DQNode.h"

#include "engine/DQFile.h"
#include "engine/DQSignature.h"
#include "platform/DQPath.h"
#include "platform/DQTypeIdentifiers.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_set>

namespace {

const QString kSizeKey = QStringLiteral("size");

// A recursive mutex per node would cost 40 bytes in each of millions of nodes; a fixed pool shared
// by address stripes costs nothing per node. Two nodes may share a stripe, which is harmless as long
// as nobody holds one node's lock while taking another's (the mutex is recursive for the same thread).
constexpr size_t kLockStripes = 1024;

std::recursive_mutex &lockStripe(const void *address)
{
    static std::array<std::recursive_mutex, kLockStripes> stripes;
    // Nodes are allocated a few hundred bytes apart; a multiplicative hash spreads neighbours.
    const auto bits = static_cast<quint64>(reinterpret_cast<quintptr>(address));
    return stripes[(bits * 0x9E3779B97F4A7C15ull) >> 54];
}
static_assert(kLockStripes == (1u << 10), "the stripe index takes the top 10 bits of the hash");

// Values that nearly every node has but that take only a handful of distinct values in a process's
// life: the delegate (one scan driver) and the device of the file system entry (the disks scanned).
// Rather than a word of its own in each node, each value is listed here once and the node keeps
// its place in a byte of its flags word. Place 0 stands for the zero value; places are never given
// back, so a place read once always names the same value; past the last place a node keeps the
// value in its extras.
constexpr quint32 kPlaceOfZero = 0;
constexpr quint32 kPlaceInExtras = 0xFF;
constexpr unsigned kDeviceShift = 16;
constexpr unsigned kDelegateShift = 24;

template<typename Value>
class PlaceList
{
public:
    // The place of value, listing it when new; kPlaceInExtras when the list is full.
    quint32 placeOf(Value value)
    {
        if (value == Value{})
            return kPlaceOfZero;
        if (const quint32 found = find(value))
            return found;
        std::lock_guard lock(m_mutex);
        if (const quint32 found = find(value))
            return found;
        const size_t count = m_count.load(std::memory_order_relaxed);
        if (count == kPlaces)
            return kPlaceInExtras;
        m_values[count].store(value, std::memory_order_relaxed);
        m_count.store(count + 1, std::memory_order_release);
        return quint32(count + 1);
    }

    // place is neither kPlaceOfZero nor kPlaceInExtras, and was read from a node after placeOf
    // answered it, which the node's flags word orders.
    Value at(quint32 place) const { return m_values[place - 1].load(std::memory_order_relaxed); }

private:
    static constexpr size_t kPlaces = kPlaceInExtras - 1;

    quint32 find(Value value) const
    {
        const size_t count = m_count.load(std::memory_order_acquire);
        for (size_t i = 0; i < count; ++i) {
            if (m_values[i].load(std::memory_order_relaxed) == value)
                return quint32(i + 1);
        }
        return kPlaceOfZero;
    }

    std::mutex m_mutex;
    std::atomic<size_t> m_count{0};
    std::array<std::atomic<Value>, kPlaces> m_values{};
};

PlaceList<DQNodeDelegate *> &delegatePlaces()
{
    static PlaceList<DQNodeDelegate *> list;
    return list;
}

PlaceList<quint64> &devicePlaces()
{
    static PlaceList<quint64> list;
    return list;
}

// Type identifiers are a few hundred distinct texts (one per extension met) shared by hundreds of
// thousands of signed files: each node points to the one copy kept here for the process's life.
const QString &internedIdentifier(const QString &identifier)
{
    struct Hash
    {
        size_t operator()(const QString &text) const noexcept { return qHash(text); }
    };
    static std::mutex mutex;
    static std::unordered_set<QString, Hash> identifiers; // its elements never move
    std::lock_guard lock(mutex);
    return *identifiers.insert(identifier).first;
}

} // namespace

// Values a node may never need: a scanned node has no name, most files are never asked for their
// type identifier or signature, and a file has no children. Guarded by the node's lock. Files that
// are signed get this block by the ten thousand, so what hardly any node needs lies further out.
struct DQNode::Extras
{
    // A path given after the node was made (the file was moved). Readers on other threads copy the
    // string without a lock, so a path once published stays until the node goes: each rename
    // links the one it replaces.
    struct RenamedPath
    {
        QString path;
        std::unique_ptr<const RenamedPath> previous;
    };

    // What only folders and groups have (children, a group's name), a moved file's path, a
    // delegate or device that found no place in its list.
    struct Rare
    {
        ~Rare() { delete renamed.load(std::memory_order_acquire); }

        // Changed by the list's one owner at a time.
        Children children;
        QString name;
        std::atomic<const RenamedPath *> renamed{nullptr};
        DQNodeDelegate *delegate = nullptr;
        quint64 device = 0;
    };

    ~Extras()
    {
        delete subclass.load(std::memory_order_acquire);
        delete rare.load(std::memory_order_acquire);
    }

    Children *childList() const
    {
        Rare *values = rare.load(std::memory_order_acquire);
        return values ? &values->children : nullptr;
    }

    const RenamedPath *renamedPath() const
    {
        const Rare *values = rare.load(std::memory_order_acquire);
        return values ? values->renamed.load(std::memory_order_acquire) : nullptr;
    }

    const QString *uti = nullptr; // none until worked out; empty, not null, when the extension has none
    std::shared_ptr<const DQSignature> signature;
    std::atomic<Rare *> rare{nullptr};
    std::atomic<SubclassExtras *> subclass{nullptr};
    // Kept here rather than in the subclass's block: every member of a group is signed, so it has
    // this block already, made on the thread that read it.
    std::weak_ptr<DQNode> group;
};

DQNode::DQNode()
{
    auto values = std::make_unique<Extras>();
    auto rare = std::make_unique<Extras::Rare>();
    rare->children.reserve(2); // a group has two members at least
    values->rare.store(rare.release(), std::memory_order_relaxed);
    m_extras.store(values.release(), std::memory_order_release);
}

DQNode::~DQNode()
{
    // A deep tree would otherwise be torn down one nested destructor per level. Each child this
    // node was the last owner of gives up its own children first, so every node dies childless.
    Extras *values = m_extras.load(std::memory_order_acquire);
    if (Children *list = values ? values->childList() : nullptr) {
        Children pending = std::move(*list);
        while (!pending.empty()) {
            std::shared_ptr<DQFile> last = std::move(pending.back());
            pending.pop_back();
            if (last && last.use_count() == 1) {
                const Extras *theirs = static_cast<DQNode &>(*last).existingExtras();
                if (Children *theirList = theirs ? theirs->childList() : nullptr) {
                    Children &grandchildren = *theirList;
                    std::move(grandchildren.begin(), grandchildren.end(), std::back_inserter(pending));
                    grandchildren.clear();
                }
            }
        }
    }
    delete values;
}

DQNode::Extras &DQNode::extras() const
{
    return blockIn(m_extras);
}

std::recursive_mutex &DQNode::nodeLock() const
{
    return lockStripe(this);
}

void DQNode::setFlag(Flag flag, bool on) const
{
    if (on)
        m_flags.fetch_or(flag, std::memory_order_acq_rel);
    else
        m_flags.fetch_and(~static_cast<quint32>(flag), std::memory_order_acq_rel);
}

int DQNode::adoptTypeIfUnknown(int type) const
{
    int expected = 0;
    if (type == 0 || m_type.compare_exchange_strong(expected, type, std::memory_order_acq_rel))
        return type;
    return expected;
}

const QString *DQNode::renamedPath() const
{
    // Only a node given a path since it was made has one: the others are spared the lookup, a
    // block or two away.
    const Extras *existing = flag(FlagRenamed) ? existingExtras() : nullptr;
    const Extras::RenamedPath *renamed = existing ? existing->renamedPath() : nullptr;
    return renamed ? &renamed->path : nullptr;
}

QString DQNode::path() const
{
    if (const QString *renamed = renamedPath())
        return *renamed;
    if (m_folder.isNull())
        return m_path.toString();
    // Put together in one allocation, from the compact name.
    QString whole = m_folder.prefix(m_path.size());
    m_path.appendTo(whole);
    return whole;
}

QLatin1StringView DQNode::latin1FileName() const
{
    return folderPath() ? m_path.latin1() : QLatin1StringView();
}

QString DQNode::fileName() const
{
    return folderPath() ? m_path.toString() : DQPath::lastPathComponent(path());
}

namespace {

// Copies the ASCII text to out from at on, when all of it is ASCII and fits; answers the end.
template<typename Unit>
qsizetype copiedAscii(const Unit *text, qsizetype length, char *out, qsizetype at, qsizetype capacity)
{
    if (at < 0 || length >= capacity - at)
        return -1;
    for (qsizetype i = 0; i < length; ++i) {
        const auto unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
        if (unit >= 0x80)
            return -1;
        out[at + i] = char(unit);
    }
    return at + length;
}

} // namespace

void DQNode::NativeBytes::assign(QByteArray bytes)
{
    m_other = std::move(bytes);
    m_bytes = m_other.constData();
}

// ASCII text is its own native form; anything else goes through DQPath::toNative, which alone
// knows the other encodings (UTF-8, the escapes of undecodable bytes).
void DQNode::nativeName(NativeBytes &out) const
{
    if (const DQFolderPath *folder = folderPath(); folder) {
        const QLatin1StringView name = m_path.latin1();
        const qsizetype end = copiedAscii(name.data(), name.size(), out.m_stack, 0, NativeBytes::stackCapacity);
        if (end >= 0 && !name.isNull()) {
            out.m_stack[end] = '\0';
            out.m_bytes = out.m_stack;
            return;
        }
    }
    out.assign(DQPath::toNative(fileName()));
}

void DQNode::nativePath(NativeBytes &out) const
{
    if (const DQFolderPath *folder = folderPath(); folder) {
        const QString &folderText = folder->path();
        const QLatin1StringView name = m_path.latin1();
        qsizetype end = copiedAscii(folderText.utf16(), folderText.size(), out.m_stack, 0, NativeBytes::stackCapacity);
        if (end >= 0 && folder->slashesBeforeName())
            end = copiedAscii("/", 1, out.m_stack, end, NativeBytes::stackCapacity);
        end = name.isNull() ? -1 : copiedAscii(name.data(), name.size(), out.m_stack, end, NativeBytes::stackCapacity);
        if (end >= 0) {
            out.m_stack[end] = '\0';
            out.m_bytes = out.m_stack;
            return;
        }
    }
    out.assign(DQPath::toNative(path()));
}

const DQFolderPath *DQNode::folderPath() const
{
    return m_folder.isNull() || renamedPath() ? nullptr : &m_folder;
}

void DQNode::setPath(const QString &path)
{
    pathWillChange();
    Extras::Rare &values = blockIn(extras().rare);
    std::lock_guard lock(nodeLock());
    auto renamed = std::make_unique<Extras::RenamedPath>();
    renamed->path = path;
    renamed->previous.reset(values.renamed.load(std::memory_order_relaxed));
    values.renamed.store(renamed.release(), std::memory_order_release);
    setFlag(FlagRenamed, true);
    // Only after the new path is in: a type worked out meanwhile from the old name is asked again.
    setFlag(FlagTypeWorkedOut, false);
}

QString DQNode::name() const
{
    const Extras *existing = existingExtras();
    const Extras::Rare *values = existing ? existing->rare.load(std::memory_order_acquire) : nullptr;
    if (!values)
        return QString();
    std::lock_guard lock(nodeLock());
    return values->name;
}

void DQNode::setName(const QString &name)
{
    const Extras *existing = existingExtras();
    if (name.isNull() && (!existing || !existing->rare.load(std::memory_order_acquire)))
        return; // nothing to forget, so no block to make
    Extras::Rare &values = blockIn(extras().rare);
    std::lock_guard lock(nodeLock());
    values.name = name;
}

quint32 DQNode::placeIn(unsigned shift) const
{
    return (m_flags.load(std::memory_order_acquire) >> shift) & 0xFFu;
}

void DQNode::setPlaceIn(unsigned shift, quint32 place)
{
    static_assert((FlagSubclassExtras << 1) <= (1u << kDeviceShift), "the flags end below the places");
    const quint32 mask = 0xFFu << shift;
    quint32 flags = m_flags.load(std::memory_order_relaxed);
    while (!m_flags.compare_exchange_weak(flags, (flags & ~mask) | (place << shift), std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
    }
}

DQNodeDelegate *DQNode::delegate() const
{
    const quint32 place = placeIn(kDelegateShift);
    if (place == kPlaceOfZero)
        return nullptr;
    if (place != kPlaceInExtras)
        return delegatePlaces().at(place);
    const Extras *existing = existingExtras();
    std::lock_guard lock(nodeLock());
    return existing->rare.load(std::memory_order_acquire)->delegate;
}

void DQNode::setDelegate(DQNodeDelegate *delegate)
{
    const quint32 place = delegatePlaces().placeOf(delegate);
    if (place == kPlaceInExtras) {
        Extras::Rare &values = blockIn(extras().rare);
        std::lock_guard lock(nodeLock());
        values.delegate = delegate;
    }
    setPlaceIn(kDelegateShift, place);
}

DQFileIdentity DQNode::fileIdentity() const
{
    const quint32 place = placeIn(kDeviceShift);
    if (place == kPlaceOfZero)
        return {0, m_inode};
    if (place != kPlaceInExtras)
        return {devicePlaces().at(place), m_inode};
    const Extras *existing = existingExtras();
    std::lock_guard lock(nodeLock());
    return {existing->rare.load(std::memory_order_acquire)->device, m_inode};
}

void DQNode::setFileIdentity(const DQFileIdentity &identity)
{
    const quint32 place = devicePlaces().placeOf(identity.device);
    if (place == kPlaceInExtras) {
        Extras::Rare &values = blockIn(extras().rare);
        std::lock_guard lock(nodeLock());
        values.device = identity.device;
    }
    m_inode = identity.inode;
    setPlaceIn(kDeviceShift, place);
}

std::atomic<DQNode::SubclassExtras *> &DQNode::subclassExtrasSlot() const
{
    // Before the block can be stored: a reader that sees no flag sees no block either.
    setFlag(FlagSubclassExtras, true);
    return extras().subclass;
}

DQNode::SubclassExtras *DQNode::existingSubclassExtras() const
{
    const Extras *existing = flag(FlagSubclassExtras) ? existingExtras() : nullptr;
    return existing ? existing->subclass.load(std::memory_order_acquire) : nullptr;
}

std::shared_ptr<DQNode> DQNode::containingGroup() const
{
    // Asked of every member of a bucket, most of which never join a group: they answer from their
    // flags, without the lock. A group being stored meanwhile may as well be stored just after.
    const Extras *existing = flag(FlagGroupStored) ? existingExtras() : nullptr;
    if (!existing)
        return nullptr;
    std::lock_guard lock(nodeLock());
    return existing->group.lock();
}

void DQNode::setContainingGroup(const std::shared_ptr<DQNode> &group)
{
    if (!group && !existingExtras())
        return;
    Extras &values = extras();
    {
        std::lock_guard lock(nodeLock());
        values.group = group;
    }
    if (group)
        setFlag(FlagGroupStored, true);
}

quint64 DQNode::size() const
{
    return m_size.load(std::memory_order_acquire);
}

void DQNode::setSize(quint64 size)
{
    willChangeValueForKeyOnMainThread(kSizeKey);
    {
        std::lock_guard lock(nodeLock());
        m_size.store(size, std::memory_order_release);
    }
    didChangeValueForKeyOnMainThread(kSizeKey);
}

int DQNode::type() const
{
    return storedType();
}

void DQNode::setType(int type)
{
    m_type.store(type, std::memory_order_release);
}

QDateTime DQNode::creationDate() const
{
    return QDateTime();
}

QDateTime DQNode::modifiedDate() const
{
    return QDateTime();
}

QString DQNode::uti() const
{
    Extras &values = extras();
    std::lock_guard lock(nodeLock());
    // The table lookup takes no node lock and never waits for the main thread, so it may run under ours.
    if (!values.uti) {
        const QString made = DQTypeIdentifiers::preferredIdentifierForExtension(DQPath::pathExtension(fileName()));
        values.uti = &internedIdentifier(made.isNull() ? QLatin1String("") : made);
    }
    return *values.uti;
}

std::shared_ptr<const DQSignature> DQNode::signature() const
{
    Extras &values = extras();
    {
        std::lock_guard lock(nodeLock());
        if (values.signature)
            return values.signature;
    }
    // Reading the file takes a while and asks for the type, which may classify the file: done
    // outside the lock; should two threads race, the first signature stored is the one kept.
    auto made = std::make_shared<const DQSignature>(path(), size(), type(), uti());
    std::lock_guard lock(nodeLock());
    if (!values.signature)
        values.signature = std::move(made);
    return values.signature;
}

void DQNode::releaseSignature() const
{
    Extras *existing = existingExtras();
    if (!existing)
        return;
    std::shared_ptr<const DQSignature> released;
    {
        std::lock_guard lock(nodeLock());
        released.swap(existing->signature);
    }
    // released frees the bytes here, outside the lock
}

void DQNode::setSignature(std::shared_ptr<const DQSignature> signature)
{
    if (!signature && !existingExtras())
        return;
    Extras &values = extras();
    std::lock_guard lock(nodeLock());
    values.signature.swap(signature);
}

DQIconSource DQNode::iconSource() const
{
    // The workspace icon of the path: the source is the path itself, so there is nothing to keep.
    DQIconSource source;
    source.path = path();
    return source;
}

const DQNode::Children &DQNode::children() const
{
    static const Children none;
    const Extras *values = existingExtras();
    const Children *list = values ? values->childList() : nullptr;
    return list ? *list : none;
}

DQNode::Children DQNode::childrenSnapshot() const
{
    const Extras *values = existingExtras();
    std::lock_guard lock(nodeLock());
    const Children *list = values ? values->childList() : nullptr;
    return list ? *list : Children();
}

void DQNode::addChild(std::shared_ptr<DQFile> child)
{
    Children &list = blockIn(extras().rare).children;
    {
        std::lock_guard lock(nodeLock());
        // The list grows by half rather than doubling: the walk's folders never learn their final
        // number of entries, and doubled lists would leave up to half of each one unused.
        if (list.size() == list.capacity())
            list.reserve(list.size() + list.size() / 2 + 1);
        list.push_back(std::move(child));
    }
    setChildrenCount(childrenCount() + 1);
}

void DQNode::reserveChildren(size_t count)
{
    if (count == 0)
        return; // an empty folder makes no blocks for a list it never gets
    Children &list = blockIn(extras().rare).children;
    std::lock_guard lock(nodeLock());
    if (count > list.capacity())
        list.reserve(count);
}

void DQNode::removeChild(const DQFile *child)
{
    bool removed = false;
    std::shared_ptr<DQFile> kept; // released outside the lock: a last owner may destroy a subtree
    {
        Extras *values = existingExtras();
        std::lock_guard lock(nodeLock());
        if (Children *list = values ? values->childList() : nullptr) {
            Children &children = *list;
            const auto found =
                std::find_if(children.begin(), children.end(),
                             [child](const std::shared_ptr<DQFile> &each) { return each.get() == child; });
            if (found != children.end()) {
                kept = std::move(*found);
                children.erase(found);
                removed = true;
            }
        }
    }
    // Only an actual removal steps the count, so it never drifts from the list.
    if (removed)
        setChildrenCount(childrenCount() - 1);
}

quint64 DQNode::childrenCount() const
{
    const Extras *values = existingExtras();
    std::lock_guard lock(nodeLock());
    const Children *list = values ? values->childList() : nullptr;
    return list ? list->size() : 0;
}

void DQNode::setChildrenCount(quint64)
{
    // The subclasses that keep a count store it; a plain node's count is its list's length.
}

QUrl DQNode::previewItemURL() const
{
    const QString nodePath = path();
    return DQPath::fileURL(nodePath);
}
