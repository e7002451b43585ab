#include "engine/DQNode.h"

#include "engine/DQFile.h"
#include "engine/DQSignature.h"
#include "platform/DQPath.h"
#include "platform/DQTypeIdentifiers.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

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

} // namespace

// Values a node may never need: a scanned node has no name, most files are never asked for their
// type identifier or signature, and a file has no children. Guarded by the node's lock.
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

    ~Extras() { delete renamed.load(std::memory_order_acquire); }

    QString name;
    QString uti; // null until worked out; empty, not null, when the extension has none
    std::shared_ptr<const DQSignature> signature;
    std::atomic<const RenamedPath *> renamed{nullptr};
    // Made by the first addChild; changed by the list's one owner at a time.
    std::unique_ptr<Children> children;
};

DQNode::DQNode() = default;

DQNode::~DQNode()
{
    // A deep tree would otherwise be torn down one nested destructor per level. Each child this
    // node was the last owner of gives up its own children first, so every node dies childless.
    Extras *values = m_extras.load(std::memory_order_acquire);
    if (values && values->children) {
        Children pending = std::move(*values->children);
        while (!pending.empty()) {
            std::shared_ptr<DQFile> last = std::move(pending.back());
            pending.pop_back();
            if (last && last.use_count() == 1) {
                const Extras *theirs = static_cast<DQNode &>(*last).existingExtras();
                if (theirs && theirs->children) {
                    Children &grandchildren = *theirs->children;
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

QString DQNode::path() const
{
    if (const Extras *existing = existingExtras()) {
        if (const Extras::RenamedPath *renamed = existing->renamed.load(std::memory_order_acquire))
            return renamed->path;
    }
    return m_folder.isNull() ? m_path : m_folder.joined(m_path);
}

QString DQNode::fileName() const
{
    const Extras *existing = existingExtras();
    const bool renamed = existing && existing->renamed.load(std::memory_order_acquire);
    if (m_folder.isNull() || renamed)
        return DQPath::lastPathComponent(path());
    return m_path;
}

const DQFolderPath *DQNode::folderPath() const
{
    const Extras *existing = existingExtras();
    if (m_folder.isNull() || (existing && existing->renamed.load(std::memory_order_acquire)))
        return nullptr;
    return &m_folder;
}

void DQNode::setPath(const QString &path)
{
    pathWillChange();
    Extras &values = extras();
    std::lock_guard lock(nodeLock());
    auto renamed = std::make_unique<Extras::RenamedPath>();
    renamed->path = path;
    renamed->previous.reset(values.renamed.load(std::memory_order_relaxed));
    values.renamed.store(renamed.release(), std::memory_order_release);
}

QString DQNode::name() const
{
    const Extras *existing = existingExtras();
    if (!existing)
        return QString();
    std::lock_guard lock(nodeLock());
    return existing->name;
}

void DQNode::setName(const QString &name)
{
    if (name.isNull() && !existingExtras())
        return; // nothing to forget, so no block to make
    Extras &values = extras();
    std::lock_guard lock(nodeLock());
    values.name = name;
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
    if (values.uti.isNull()) {
        values.uti = DQTypeIdentifiers::preferredIdentifierForExtension(DQPath::pathExtension(fileName()));
        if (values.uti.isNull())
            values.uti = QLatin1String("");
    }
    return values.uti;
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
    return values && values->children ? *values->children : none;
}

DQNode::Children DQNode::childrenSnapshot() const
{
    const Extras *values = existingExtras();
    std::lock_guard lock(nodeLock());
    return values && values->children ? *values->children : Children();
}

void DQNode::addChild(std::shared_ptr<DQFile> child)
{
    Extras &values = extras();
    {
        std::lock_guard lock(nodeLock());
        if (!values.children)
            values.children = std::make_unique<Children>();
        values.children->push_back(std::move(child));
    }
    setChildrenCount(childrenCount() + 1);
}

void DQNode::removeChild(const DQFile *child)
{
    bool removed = false;
    std::shared_ptr<DQFile> kept; // released outside the lock: a last owner may destroy a subtree
    {
        Extras *values = existingExtras();
        std::lock_guard lock(nodeLock());
        if (values && values->children) {
            Children &children = *values->children;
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
    return values && values->children ? values->children->size() : 0;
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
