#include "engine/DQBucketAnalysis.h"

#include "engine/DQContentComparison.h"
#include "engine/DQContentDigest.h"
#include "engine/DQEntryCheck.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQFolderHandles.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeType.h"
#include "engine/DQReadingPool.h"
#include "engine/DQRegularFile.h"
#include "engine/DQRemovalRights.h"
#include "engine/DQSignature.h"
#include "platform/DQPath.h"

#include <algorithm>
#include <span>
#include <typeinfo>
#include <unordered_map>

namespace {

// A hash of the first bytes of the file; no value when they cannot be read (the file is then
// never a copy of anything: its signature would be empty too).
std::optional<quint64> prefixHash(const DQFile &file, DQFolderHandles *folders)
{
    DQRegularFile reader;
    if (!reader.open(file, folders))
        return std::nullopt;
    char buffer[DQBucketAnalysis::prefixLength];
    const quint64 length = std::min(file.size(), DQBucketAnalysis::prefixLength);
    const bool read = reader.readAt(0, buffer, length);
    reader.close();
    if (!read)
        return std::nullopt;
    return DQContentDigest::hash64(buffer, length);
}

// The digest-form signature of a walked file, read through a handle on the file the walk recorded.
DQSignature walkedSignature(const DQFile &file, int type, const QString &uti, DQFolderHandles *folders,
                            const DQBucketAnalysis::StopCheck &shouldStop)
{
    const quint64 size = file.size();
    if (DQSignature::getSignatureType(uti, size, type) == DQSignatureTypeApplication)
        return DQSignature(file.path(), size, type, uti, DQSignature::Form::Digest, shouldStop);
    DQRegularFile reader;
    reader.open(file, folders);
    return DQSignature::ofFile(reader, size, type, uti, shouldStop);
}

static_assert(DQBucketAnalysis::directlySignedLength <= DQRegularFile::chunkLength,
              "a small file is read whole into the thread's buffer when the bucket holds no more");

// Almost every member of a bucket is a plain file: its exact type tells it is no folder at a glance,
// without the walk of the class hierarchy a cast makes.
const DQFolder *asFolder(const DQFile *member)
{
    return !member || typeid(*member) == typeid(DQFile) ? nullptr : dynamic_cast<const DQFolder *>(member);
}

quint64 combine(quint64 seed, quint64 value)
{
    return seed ^ (value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2));
}

// Members by a key, to find those whose keys meet: one sorted vector costs less than a hash map's
// node per member, made and freed for every bucket.
template<typename Key>
using KeyedMembers = std::vector<std::pair<Key, size_t>>;

// Calls fn(begin, end) for every run of equal keys, its members in seed order.
template<typename Key, typename Fn>
void forEachRun(KeyedMembers<Key> &keyed, Fn fn)
{
    std::sort(keyed.begin(), keyed.end());
    for (auto begin = keyed.begin(); begin != keyed.end();) {
        const auto end =
            std::find_if(begin, keyed.end(), [&begin](const auto &item) { return item.first != begin->first; });
        fn(begin, end);
        begin = end;
    }
}

} // namespace

DQBucketAnalysis::Members DQBucketAnalysis::seedOrder(Members bucket)
{
    const auto isPlainFolder = [](const std::shared_ptr<DQFile> &member) {
        const DQFolder *folder = asFolder(member.get());
        return folder && folder->type() == DQNodeTypePlainFolder;
    };
    // Most buckets hold files only: they are in seed order as they stand.
    if (std::none_of(bucket.begin(), bucket.end(), isPlainFolder))
        return bucket;
    Members folders;
    Members others;
    others.reserve(bucket.size());
    for (std::shared_ptr<DQFile> &member : bucket) {
        if (isPlainFolder(member))
            folders.push_back(std::move(member));
        else
            others.push_back(std::move(member));
    }
    if (folders.empty())
        return others;
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::shared_ptr<DQFile> &a, const std::shared_ptr<DQFile> &b) {
                         return a->path().size() < b->path().size();
                     });
    folders.insert(folders.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return folders;
}

DQBucketAnalysis::DQBucketAnalysis(Members members)
    : m_members(std::move(members)), m_state(m_members.size()), m_folders(DQFolderHandles::shared())
{
    for (size_t i = 0; i < m_members.size(); ++i)
        m_state[i].isFolder = asFolder(m_members[i].get()) != nullptr;
}

DQBucketAnalysis::~DQBucketAnalysis() = default;

template<typename Fn>
void DQBucketAnalysis::forEach(DQReadingPool *pool, const std::vector<size_t> &indexes, const Fn &fn)
{
    if (pool && indexes.size() >= parallelThreshold) {
        pool->parallelFor(indexes.size(), [&indexes, &fn](size_t k) { fn(indexes[k]); });
        return;
    }
    for (const size_t index : indexes)
        fn(index);
}

namespace {

// What a folder's content looks like to its comparison, as one number: two folders that compare
// equal always get the same key (their children agree in kind, size and signature position by
// position), so folders with different keys need no comparison. None for a folder that can equal
// nothing: one not seen whole, or holding an empty or unreadable file.
class FolderKeys
{
public:
    using StopCheck = DQBucketAnalysis::StopCheck;

    FolderKeys(const StopCheck &shouldStop, DQFolderHandles *folders) : m_shouldStop(shouldStop), m_folders(folders) {}

    // Kinds and sizes of the children only: reads nothing.
    static quint64 shapeOf(const DQFolder &folder)
    {
        quint64 key = combine(0, folder.childrenCount());
        for (const std::shared_ptr<DQFile> &child : folder.children()) {
            key = combine(key, asFolder(child.get()) ? 1 : 2);
            key = combine(key, child->size());
        }
        return key;
    }

    std::optional<quint64> contentOf(const DQFolder &folder)
    {
        if (const auto known = m_known.find(&folder); known != m_known.end())
            return known->second;
        std::optional<quint64> key;
        if (!folder.subtreeIncomplete())
            key = childrenKey(folder);
        m_known.emplace(&folder, key);
        return key;
    }

private:
    std::optional<quint64> childrenKey(const DQFolder &folder)
    {
        quint64 key = combine(0, folder.childrenCount());
        for (const std::shared_ptr<DQFile> &child : folder.children()) {
            if (m_shouldStop && m_shouldStop())
                return std::nullopt;
            std::optional<quint64> childKey;
            if (const DQFolder *subfolder = asFolder(child.get()))
                childKey = contentOf(*subfolder);
            else
                childKey = fileKey(*child);
            if (!childKey)
                return std::nullopt;
            key = combine(combine(key, child->size()), *childKey);
        }
        return key;
    }

    std::optional<quint64> fileKey(const DQFile &file) const
    {
        if (file.size() == 0)
            return std::nullopt; // empty files are never copies, so neither is their folder
        const int type = file.type();
        const QString uti = type == DQNodeTypeDocument ? file.uti() : QString();
        // Not kept on the node: another bucket's analysis may be looking at the same file.
        const DQSignature signature = walkedSignature(file, type, uti, m_folders, m_shouldStop);
        if (signature.length() == 0)
            return std::nullopt;
        const QByteArray digest = signature.digest();
        return combine(quint64(signature.type()), DQContentDigest::hash64(digest.constData(), size_t(digest.size())));
    }

    StopCheck m_shouldStop;
    DQFolderHandles *m_folders;
    std::unordered_map<const DQFolder *, std::optional<quint64>> m_known;
};

} // namespace

const std::vector<size_t> *DQBucketAnalysis::folderClassMembers(size_t index) const
{
    if (m_folderClass.empty() || m_folderClass[index] == noClass)
        return m_folderClass.empty() ? nullptr : &m_noMembers;
    return &m_folderClassMembers[size_t(m_folderClass[index])];
}

void DQBucketAnalysis::classifyFolders(DQReadingPool *pool, const StopCheck &shouldStop)
{
    std::vector<size_t> folders;
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (isFolder(i))
            folders.push_back(i);
    }
    if (folders.size() < classedFolderCount)
        return;

    // First by shape, which reads nothing; only folders whose shapes meet are read.
    std::unordered_map<quint64, int> shapeCounts;
    std::vector<quint64> shapes(m_members.size(), 0);
    for (const size_t i : folders) {
        shapes[i] = FolderKeys::shapeOf(static_cast<const DQFolder &>(*m_members[i]));
        ++shapeCounts[shapes[i]];
    }
    std::vector<size_t> meeting;
    for (const size_t i : folders) {
        if (shapeCounts[shapes[i]] > 1)
            meeting.push_back(i);
    }
    std::vector<std::optional<quint64>> keys(m_members.size());
    // A key table per folder: folders of one bucket share subfolders only when one lies inside
    // another, and then the few shared keys are simply worked out again.
    forEach(pool, meeting, [&](size_t i) {
        FolderKeys folderKeys(shouldStop, m_folders.get());
        if (const std::optional<quint64> content = folderKeys.contentOf(static_cast<const DQFolder &>(*m_members[i])))
            keys[i] = combine(shapes[i], *content);
    });
    if (shouldStop && shouldStop())
        return;

    std::unordered_map<quint64, int> classOfKey;
    m_folderClass.assign(m_members.size(), noClass);
    for (const size_t i : meeting) {
        if (!keys[i])
            continue;
        const auto [found, added] = classOfKey.try_emplace(*keys[i], int(m_folderClassMembers.size()));
        if (added)
            m_folderClassMembers.emplace_back();
        m_folderClass[i] = found->second;
        m_folderClassMembers[size_t(found->second)].push_back(i);
    }
}

void DQBucketAnalysis::analyse(DQReadingPool *pool, const StopCheck &shouldStop)
{
    for (MemberState &state : m_state)
        state = MemberState{.isFolder = state.isFolder};
    m_analysed = true;
    m_classMembers.clear();
    m_classed.clear();
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };

    classifyFolders(pool, shouldStop);
    const std::vector<size_t> files = candidates();
    if (files.size() < 2)
        return;
    std::vector<size_t> meeting;
    const std::vector<size_t> &signedFiles = signatures(pool, files, meeting, shouldStop);
    if (stopped())
        return;
    classesByDigest(files, signedFiles);
    digestClassMembers();
    keepClassSignatures();
    confirmBytes(pool, shouldStop);
    for (MemberState &state : m_state)
        state.content = QByteArray(); // confirmed: the block they lie in goes
    m_held.reset();
    prepareGroupMembers(pool, shouldStop);
}

std::vector<size_t> DQBucketAnalysis::candidates() const
{
    // Empty files are never copies. Nothing in a bucket was ignored when it was filed; a file
    // that lies in a folder which joined a group since is still a candidate (a copy of it may lie
    // outside), so the flag, which the scan's worker may be setting right now, is not read here.
    std::vector<size_t> files;
    files.reserve(m_members.size());
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (!isFolder(i) && m_members[i]->size() > 0)
            files.push_back(i);
    }
    return files;
}

const std::vector<size_t> &DQBucketAnalysis::signatures(DQReadingPool *pool, const std::vector<size_t> &files,
                                                        std::vector<size_t> &meeting, const StopCheck &shouldStop)
{
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    const quint64 size = m_members[files.front()]->size();
    const bool small = size <= directlySignedLength;
    const auto sign = [&](size_t i) {
        if (!stopped())
            this->sign(i, small, shouldStop);
    };

    // A small file is signed at once: reading it whole costs less than opening it a second time.
    if (small) {
        m_heldLength = std::min(quint64(heldContentBudget), quint64(files.size()) * size);
        m_held = std::make_unique_for_overwrite<char[]>(size_t(m_heldLength));
        m_heldTaken.store(0, std::memory_order_relaxed);
        forEach(pool, files, sign);
        digestMeeting(pool, files, shouldStop);
        return files;
    }
    // Most larger files of equal size differ within their first kilobytes: only those whose first
    // kilobytes meet another's are signed.
    forEach(pool, files, [&](size_t i) {
        if (stopped())
            return;
        if (const std::optional<quint64> hash = prefixHash(*m_members[i], m_folders.get())) {
            m_state[i].prefix = *hash;
            m_state[i].prefixRead = true;
        }
    });
    if (stopped())
        return meeting;
    KeyedMembers<quint64> hashes;
    hashes.reserve(files.size());
    for (const size_t i : files) {
        if (m_state[i].prefixRead)
            hashes.emplace_back(m_state[i].prefix, i);
    }
    meeting.reserve(hashes.size());
    forEachRun(hashes, [&](auto begin, auto end) {
        if (end - begin < 2)
            return;
        for (auto member = begin; member != end; ++member)
            meeting.push_back(member->second);
    });
    std::sort(meeting.begin(), meeting.end()); // in seed order, as the files are
    forEach(pool, meeting, sign);
    return meeting;
}

void DQBucketAnalysis::sign(size_t index, bool keepContent, const StopCheck &shouldStop)
{
    // The signatures of the files that might have a copy, in the digest form; those of class
    // members go on their nodes afterwards (keepClassSignatures) and stay there until the seed loop
    // is done with them, and on the groups.
    DQFile &member = *m_members[index];
    const int type = member.type();
    // The type identifier matters only to tell text documents, which are read whole.
    const QString uti = type == DQNodeTypeDocument ? member.uti() : QString();
    const quint64 size = member.size();
    static_assert(sizeof(MemberState::digest) == DQContentDigest::length);
    MemberState &made = m_state[index];
    made.signedMember = true;
    if (!keepContent || DQSignature::getSignatureType(uti, size, type) != DQSignatureTypeWholeFile) {
        auto signature =
            std::make_shared<const DQSignature>(walkedSignature(member, type, uti, m_folders.get(), shouldStop));
        made.signatureType = signature->type();
        made.usable = signature->length() != 0;
        if (made.usable) {
            const QByteArray digest = signature->digest();
            Q_ASSERT(digest.size() == DQContentDigest::length);
            std::copy_n(digest.constData(), sizeof(made.digest), made.digest);
        }
        made.digestMade = made.usable;
        made.signature = std::move(signature);
        return;
    }
    // One open serves the signature and the confirmation of the copies: the bytes go to the
    // bucket's block while it has room, past it to the thread's buffer, to be read again if need be.
    const quint64 taken = m_heldTaken.fetch_add(size, std::memory_order_relaxed);
    const bool room = taken + size <= m_heldLength;
    char *bytes = room ? m_held.get() + taken : DQRegularFile::threadChunkBuffer(0);
    DQRegularFile reader;
    const bool read = reader.open(member, m_folders.get()) && reader.readAt(0, bytes, size);
    // Held only while the file has the size the walk recorded: otherwise the confirmation reads
    // it again and finds it changed.
    const bool unchanged = read && reader.sizeWhenOpened() == size;
    reader.close();
    // As DQSignature::ofContent makes it, its digest kept here once it is known to be needed.
    made.signatureType = DQSignatureTypeWholeFile;
    made.usable = read;
    if (!read)
        return;
    made.prefix = DQContentDigest::hash64(bytes, size_t(std::min(size, keyLength)));
    made.prefixRead = true;
    if (room && unchanged) {
        made.content = QByteArray::fromRawData(bytes, qsizetype(size));
    } else {
        // Its bytes are gone once the next file is read, or no longer the file's.
        DQContentDigest::digest(bytes, size_t(size), made.digest);
        made.digestMade = true;
    }
}

void DQBucketAnalysis::digestHeld(size_t index)
{
    MemberState &made = m_state[index];
    Q_ASSERT(made.usable && !made.content.isEmpty());
    DQContentDigest::digest(made.content.constData(), size_t(made.content.size()), made.digest);
    made.digestMade = true;
}

void DQBucketAnalysis::digestMeeting(DQReadingPool *pool, const std::vector<size_t> &files, const StopCheck &shouldStop)
{
    // A file whose key meets no other's cannot equal any other member: its digest is never made.
    // Keys of files digested at once count too, as the held bytes of an equal file must be digested.
    KeyedMembers<quint64> &keys = m_keyed;
    keys.clear();
    keys.reserve(files.size());
    for (const size_t i : files) {
        if (m_state[i].prefixRead)
            keys.emplace_back(m_state[i].prefix, i);
    }
    // Most files whose keys meet are copies of each other: a file with the bytes of the first one
    // held takes over its digest, which is what digesting those bytes would make, for the cost of
    // comparing them.
    bool met = false;
    forEachRun(keys, [&](auto begin, auto end) {
        if (end - begin < 2)
            return;
        size_t leader = noKeyLeader;
        for (auto member = begin; member != end; ++member) {
            MemberState &state = m_state[member->second];
            if (state.digestMade)
                continue;
            if (leader == noKeyLeader)
                leader = member->second;
            state.keyLeader = leader;
            met = true;
        }
    });
    if (!met)
        return;
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    forEach(pool, files, [&](size_t i) {
        if (m_state[i].keyLeader == i && !stopped())
            digestHeld(i);
    });
    forEach(pool, files, [&](size_t i) {
        MemberState &state = m_state[i];
        if (state.keyLeader == noKeyLeader || state.keyLeader == i || stopped())
            return;
        const MemberState &leader = m_state[state.keyLeader];
        if (leader.digestMade && state.content == leader.content) {
            std::copy(std::begin(leader.digest), std::end(leader.digest), state.digest);
            state.digestMade = true;
        } else {
            digestHeld(i);
        }
    });
}

void DQBucketAnalysis::digestClassMembers()
{
    for (const size_t i : m_classed) {
        if (m_state[i].usable && !m_state[i].digestMade)
            digestHeld(i);
    }
}

size_t DQBucketAnalysis::classedCount() const
{
    size_t count = 0;
    for (const std::vector<size_t> &members : m_classMembers)
        count += members.size();
    return count;
}

std::shared_ptr<const DQSignature> DQBucketAnalysis::madeSignature(size_t index) const
{
    const MemberState &made = m_state[index];
    if (made.signature || !made.signedMember)
        return made.signature;
    if (made.usable && !made.digestMade)
        return nullptr;
    return std::make_shared<const DQSignature>(
        DQSignature::ofDigest(m_members[index]->size(), made.usable ? made.digest : nullptr));
}

void DQBucketAnalysis::keepClassSignatures()
{
    // The members of a class mostly have one digest: a signature made of the digest alone holds
    // nothing of its member, so those members share one.
    const auto sameDigest = [this](size_t a, size_t b) {
        const MemberState &x = m_state[a];
        const MemberState &y = m_state[b];
        return x.signatureType == y.signatureType && x.usable == y.usable &&
               m_members[a]->size() == m_members[b]->size() &&
               (!x.usable || std::equal(std::begin(x.digest), std::end(x.digest), std::begin(y.digest)));
    };
    for (const std::vector<size_t> &members : m_classMembers) {
        std::optional<size_t> madeHere; // the last member whose signature was made of its digest here
        for (const size_t i : members) {
            if (m_state[i].signature || !m_state[i].signedMember) {
                if (m_state[i].signature)
                    m_members[i]->setSignature(m_state[i].signature);
                continue;
            }
            if (madeHere && sameDigest(*madeHere, i)) {
                m_state[i].signature = m_state[*madeHere].signature;
            } else {
                m_state[i].signature = madeSignature(i);
                madeHere = i;
            }
            m_members[i]->setSignature(m_state[i].signature);
        }
    }
}

void DQBucketAnalysis::classesByDigest(const std::vector<size_t> &files, const std::vector<size_t> &signedFiles)
{
    // A class is named here by its first member: the classes that remain are numbered in seed order
    // below.
    const size_t count = m_members.size();
    KeyedMembers<quint64> &digests = m_keyed;
    digests.clear();
    digests.reserve(signedFiles.size());
    for (const size_t i : signedFiles) {
        const MemberState &made = m_state[i];
        if (!made.signedMember || !made.usable || !made.digestMade)
            continue; // unreadable, or told apart by its first bytes: equals nothing
        quint64 key = combine(made.prefix, quint64(made.signatureType));
        key = combine(key, DQContentDigest::hash64(made.digest, sizeof(made.digest)));
        digests.emplace_back(key, i);
    }
    // One block for the three tables by member: the class a member provisionally joins, how many
    // members each provisional class has, and its final number.
    std::vector<int> tables(3 * count, noClass);
    const std::span<int> provisional(tables.data(), count);
    const std::span<int> sizes(tables.data() + count, count);
    const std::span<int> renumbered(tables.data() + 2 * count, count);
    std::fill(sizes.begin(), sizes.end(), 0);
    forEachRun(digests, [&provisional](auto begin, auto end) {
        for (auto member = begin; member != end; ++member)
            provisional[member->second] = int(begin->second);
    });
    m_keyed = {};

    // Hard links of one file: the full test answers yes for them without reading a byte.
    KeyedMembers<std::pair<quint64, quint64>> identities;
    identities.reserve(files.size());
    for (const size_t i : files) {
        const DQFileIdentity identity = m_members[i]->fileIdentity();
        if (identity.isValid())
            identities.emplace_back(std::pair(identity.device, identity.inode), i);
    }
    forEachRun(identities, [&provisional](auto begin, auto end) {
        if (end - begin < 2)
            return;
        int &first = provisional[begin->second];
        if (first == noClass)
            first = int(begin->second); // a member without a class: none is named after it yet
        for (auto member = begin + 1; member != end; ++member)
            provisional[member->second] = first;
    });

    // Only classes of two or more members remain, numbered in seed order.
    size_t classCount = 0;
    for (const int c : provisional) {
        if (c != noClass && ++sizes[size_t(c)] == 2)
            ++classCount;
    }
    m_classMembers.reserve(classCount);
    for (size_t i = 0; i < count; ++i) {
        const int c = provisional[i];
        if (c == noClass || sizes[size_t(c)] < 2)
            continue;
        if (renumbered[size_t(c)] == noClass) {
            renumbered[size_t(c)] = int(m_classMembers.size());
            m_classMembers.emplace_back().reserve(size_t(sizes[size_t(c)]));
        }
        m_state[i].contentClass = renumbered[size_t(c)];
        m_classMembers[size_t(renumbered[size_t(c)])].push_back(i);
    }
    // Every class member, class by class, for the steps that visit them all.
    m_classed.reserve(classedCount());
    for (const std::vector<size_t> &members : m_classMembers)
        m_classed.insert(m_classed.end(), members.begin(), members.end());
}

void DQBucketAnalysis::confirmBytes(DQReadingPool *pool, const StopCheck &shouldStop)
{
    // The full test of each class's first member, the seed the loop will most likely use, against
    // each of the others.
    if (m_classMembers.empty())
        return;
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    const auto held = [this](size_t i) { return m_state[i].content.isEmpty() ? nullptr : &m_state[i].content; };
    // The first member of a class is opened once for all its comparisons that cannot be made on
    // held bytes (reads are positioned, so the threads share the handle), as long as the
    // descriptors stay few.
    constexpr size_t sharedHandles = 64;
    std::vector<DQRegularFile> firsts; // by class, made when the first one is opened
    size_t opened = 0;
    for (size_t c = 0; c < m_classMembers.size() && opened < sharedHandles; ++c) {
        const std::vector<size_t> &members = m_classMembers[c];
        const size_t first = members.front();
        const bool allHeld = held(first) && std::all_of(members.begin() + 1, members.end(), held);
        if (allHeld || !m_state[first].signature)
            continue;
        if (firsts.empty())
            firsts.resize(m_classMembers.size());
        if (DQContentComparison::openContent(firsts[c], *m_members[first], *m_state[first].signature, m_folders.get()))
            ++opened;
    }
    forEach(pool, m_classed, [&](size_t i) {
        const size_t c = size_t(m_state[i].contentClass);
        const size_t first = m_classMembers[c].front();
        if (i == first || stopped())
            return;
        const DQFile &seed = *m_members[first];
        const DQRegularFile *firstFile = firsts.empty() ? nullptr : &firsts[c];
        const bool copy =
            DQContentComparison::fileIsDuplicateOf(seed, *m_members[i], DQContentComparison::stopCheckFor(seed),
                                                   {held(first), firstFile}, {held(i), nullptr}, m_folders.get());
        // A test cut short by a stop answers no without that being the pair's answer.
        if (!stopped())
            m_state[i].answer = copy ? Yes : No;
    });
}

void DQBucketAnalysis::prepareGroupMembers(DQReadingPool *pool, const StopCheck &shouldStop)
{
    // Whether the members may be removed, as the seed loop will ask, and what a group asks of a
    // new member, made here, on this thread: here the memory the freed nodes of earlier buckets
    // left behind is at hand. So is whether the files confirmed to be copies are still as the walk
    // read them, which the seed loop would otherwise ask the disk one member after the other.
    if (m_classMembers.empty())
        return;
    const auto stopped = [&shouldStop] { return shouldStop && shouldStop(); };
    for (const std::vector<size_t> &members : m_classMembers) {
        for (auto other = members.begin() + 1; other != members.end(); ++other) {
            if (m_state[*other].answer == Yes)
                m_state[*other].confirmed = m_state[members.front()].confirmed = true;
        }
    }
    m_emptyGroups.resize(m_classMembers.size());
    for (std::shared_ptr<DQGroup> &group : m_emptyGroups)
        group = DQGroup::create(nullptr);
    forEach(pool, m_classed, [&](size_t i) {
        if (stopped())
            return;
        DQFile &member = *m_members[i];
        m_state[i].deletable = deletable(member) ? Yes : No;
        if (member.type() != DQNodeTypeUnknown)
            (void)member.uti();
        if (m_state[i].confirmed)
            m_state[i].asWalked = DQEntryCheck::isAsWalked(member) ? Yes : No;
    });
}

bool DQBucketAnalysis::answeredAhead(const std::vector<size_t> &copies) const
{
    return !copies.empty() && std::all_of(copies.begin() + 1, copies.end(), [this, &copies](size_t other) {
        return knownAnswer(copies.front(), other).has_value();
    });
}

bool DQBucketAnalysis::isAsWalked(size_t index, bool answeredAhead) const
{
    if (answeredAhead && m_state[index].asWalked != Unknown)
        return m_state[index].asWalked == Yes;
    return DQEntryCheck::isAsWalked(*m_members[index]);
}

std::optional<bool> DQBucketAnalysis::knownAnswer(size_t seed, size_t other) const
{
    const int c = contentClass(seed);
    if (c == noClass || contentClass(other) != c)
        return std::nullopt;
    // Every member was tested against the class's first one; equal content is transitive, so two
    // members equal to the first are equal to each other and one equal and one unequal are not.
    const size_t first = m_classMembers[size_t(c)].front();
    const Answer seedAnswer = seed == first ? Yes : m_state[seed].answer;
    const Answer otherAnswer = other == first ? Yes : m_state[other].answer;
    if (seedAnswer == Unknown || otherAnswer == Unknown || (seedAnswer == No && otherAnswer == No))
        return std::nullopt;
    return seedAnswer == Yes && otherAnswer == Yes;
}

std::shared_ptr<DQGroup> DQBucketAnalysis::takeEmptyGroup(int contentClass)
{
    if (contentClass < 0 || size_t(contentClass) >= m_emptyGroups.size())
        return nullptr;
    return std::move(m_emptyGroups[size_t(contentClass)]);
}

std::shared_ptr<const DQSignature> DQBucketAnalysis::signatureOf(size_t index) const
{
    if (!m_analysed || index >= m_state.size())
        return nullptr;
    if (std::shared_ptr<const DQSignature> made = madeSignature(index))
        return made;
    const MemberState &state = m_state[index];
    if (!state.usable || state.digestMade)
        return nullptr;
    // Told apart by its first bytes, whose others are gone: read as the node would read them.
    const DQFile &member = *m_members[index];
    const int type = member.type();
    const QString uti = type == DQNodeTypeDocument ? member.uti() : QString();
    return std::make_shared<const DQSignature>(walkedSignature(member, type, uti, m_folders.get(), {}));
}

bool DQBucketAnalysis::isDeletable(size_t index) const
{
    if (m_state[index].deletable != Unknown)
        return m_state[index].deletable == Yes;
    return deletable(*m_members[index]);
}

bool DQBucketAnalysis::deletable(const DQFile &member) const
{
    return m_removalRights ? m_removalRights->isDeletable(member) : DQRemovalRights::pathIsDeletable(member.path());
}
