#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DQFile;
class DQFolderHandles;
class DQGroup;
class DQReadingPool;
class DQRemovalRights;
class DQSignature;

// What can be learnt about the files of one size bucket before the scan driver's seed loop runs,
// so that the loop itself reads almost nothing and the reading can go on in parallel, ahead of it.
//
// The members are split into content classes: two files whose content is equal always share a
// class, so files of different classes (or without one) are never copies of each other. A class
// is found cheaply: first a hash of each file's first few kilobytes, then, only for files whose
// hashes meet, the content signature (small files are read whole at once, and their digests made
// only where the hashes of their first bytes meet). The signatures are put on the nodes and stay
// there, as the seed loop and the groups expect. Then, for every class, the full test (DQFile's
// isDuplicateOf, which confirms every byte) is run between the class's first member and each
// other member; since equal content is transitive, that answers every pair of the class but those
// of two members that both differ from the first. The loop asks knownAnswer() and falls back to
// the full test for any pair it cannot answer, so its outcome is exactly that of asking every pair
// in order.
//
// Folders of a bucket with several of them are told apart too, by the sizes and signatures of
// their children (folderClassMembers()), so that the loop compares only folders that may be copies.
//
// Files that share a device and inode (hard links) always share a class: the full test answers yes
// for them without reading, and so must the classes. Folders get no class: the loop compares them
// as it always did.
//
// Files are opened by their names beside their folders' descriptors, which the analyses alive at
// one time share (DQFolderHandles::shared()), so a scan opens each folder about once.
//
// Made on the scan's worker thread, analysed on any thread (the reading pool), then read by the
// worker only.
class DQBucketAnalysis
{
public:
    using Members = std::vector<std::shared_ptr<DQFile>>;
    using StopCheck = std::function<bool()>;

    static constexpr int noClass = -1;
    // Bytes read from each file of a bucket to tell most of them apart.
    static constexpr quint64 prefixLength = 4096;
    // Files up to this size are read whole at once, without looking at their first bytes first, and
    // their bytes are kept until the copies among them are confirmed: each is opened once.
    static constexpr quint64 directlySignedLength = 32 * 1024;
    // Of a small file read whole, the bytes whose hash tells it apart from the others before its
    // digest is made: most files of a bucket have no copy, and their first bytes already say so.
    static constexpr quint64 keyLength = 256;
    // The most bytes of small files one bucket keeps for confirming; the files past it are opened
    // again to be confirmed, so a bucket of a hundred thousand equal-sized files costs no more.
    static constexpr qint64 heldContentBudget = 8 * 1024 * 1024;
    // Below this many reads of one kind in a bucket, they are not spread over the pool.
    static constexpr size_t parallelThreshold = 64;
    // From this many folders in a bucket on, they are told apart before any pair is compared: the
    // seed loop would otherwise compare every folder with every other one.
    static constexpr size_t classedFolderCount = 3;

    // The members in the order the seed loop visits them: plain folders first, a shorter path
    // before a longer one (so an outer folder is tried before an inner one); then every other
    // member in bucket order.
    static Members seedOrder(Members bucket);

    // members must already be in seed order.
    explicit DQBucketAnalysis(Members members);
    ~DQBucketAnalysis();

    // Reads what the classes need. pool may be null (everything runs here). A stop leaves the
    // answers that were not worked out unknown.
    void analyse(DQReadingPool *pool, const StopCheck &shouldStop);

    const Members &members() const { return m_members; }
    bool isFolder(size_t index) const { return m_state[index].isFolder; }
    // noClass when the member can equal no other member of the bucket (or was not analysed).
    int contentClass(size_t index) const { return m_analysed ? m_state[index].contentClass : noClass; }
    // The indexes of a class's members, in seed order.
    const std::vector<size_t> &classMembers(int contentClass) const { return m_classMembers[size_t(contentClass)]; }
    // The folders a folder member may be a copy of (itself included), in seed order: those whose
    // children have the same sizes and contents as far as the signatures tell. Null when the
    // folders of the bucket were not told apart (too few to be worth it): then any may be.
    const std::vector<size_t> *folderClassMembers(size_t index) const;
    // members()[seed]->isDuplicateOf(*members()[other]), when it was worked out ahead.
    std::optional<bool> knownAnswer(size_t seed, size_t other) const;
    // Whether the analysis answered every pair of copies (copies.front() the seed, the others the
    // copies the seed loop found of it): then every byte that made them copies was confirmed
    // before the answers of isAsWalked() were worked out ahead.
    bool answeredAhead(const std::vector<size_t> &copies) const;
    // Whether the member is still the entry the walk read (DQEntryCheck::isAsWalked): as the
    // readers found after its bytes were confirmed, when its copies were answeredAhead; asked of
    // the disk now otherwise, and for a folder.
    bool isAsWalked(size_t index, bool answeredAhead) const;
    // Whether the member's path may be removed by this user, as the file system says (once per folder
    // with removal rights set).
    bool isDeletable(size_t index) const;
    // The signature made for the member (digest form), if one was; a group takes it over. A member
    // told apart by its first bytes alone has no digest: its signature is read anew when asked for.
    std::shared_ptr<const DQSignature> signatureOf(size_t index) const;
    // Whether the digest of the member's content was made: for the files that may have a copy, and
    // for those whose bytes were not held (they were gone once the file was read).
    bool hasDigest(size_t index) const { return m_state[index].digestMade; }
    // An empty group made ahead for a class (once; then none): groups are made on the scan's
    // worker, whose share of memory would otherwise grow while the readers' shares, where the
    // freed files of earlier buckets left room, stay unused.
    std::shared_ptr<DQGroup> takeEmptyGroup(int contentClass);

    // Where the removal rights are asked (see DQRemovalRights::isDeletable); without one each
    // member's folder is asked anew. Set before analyse().
    void setRemovalRights(std::shared_ptr<DQRemovalRights> rights) { m_removalRights = std::move(rights); }

private:
    enum Answer : std::int8_t { Unknown = -1, No = 0, Yes = 1 };
    static constexpr size_t noKeyLeader = SIZE_MAX;

    // fn(index) for each of indexes, spread over the pool when they are many. A template: the
    // callers' closures are too large to be wrapped without a heap block each time.
    template<typename Fn>
    void forEach(DQReadingPool *pool, const std::vector<size_t> &indexes, const Fn &fn);
    // The steps of analyse(), in order.
    void classifyFolders(DQReadingPool *pool, const StopCheck &shouldStop);
    std::vector<size_t> candidates() const;
    // Signs the files that may have a copy; answers which were signed: files, or those of them put
    // in meeting.
    const std::vector<size_t> &signatures(DQReadingPool *pool, const std::vector<size_t> &files,
                                          std::vector<size_t> &meeting, const StopCheck &shouldStop);
    void classesByDigest(const std::vector<size_t> &files, const std::vector<size_t> &signedFiles);
    // Signs a member; small whole files keep their bytes in m_held while the room for them lasts,
    // and are digested later (digestHeld) only if they may have a copy.
    void sign(size_t index, bool keepContent, const StopCheck &shouldStop);
    // The digests of the small files whose keys meet another's.
    void digestMeeting(DQReadingPool *pool, const std::vector<size_t> &files, const StopCheck &shouldStop);
    void digestHeld(size_t index);
    // Class members without a digest (hard links whose keys did not meet) get theirs.
    void digestClassMembers();
    void confirmBytes(DQReadingPool *pool, const StopCheck &shouldStop);
    void prepareGroupMembers(DQReadingPool *pool, const StopCheck &shouldStop);

    bool deletable(const DQFile &member) const;
    // The signature sign() made for the member, as a shared one: the one kept since, or one made
    // now of the member's digest; null when the member was not signed.
    std::shared_ptr<const DQSignature> madeSignature(size_t index) const;
    // How many members all classes have together.
    size_t classedCount() const;
    // Puts on the nodes of the class members the signatures the seed loop and the groups read.
    void keepClassSignatures();

    // What the analysis learns of a member, in one block for the bucket. Most members turn out to
    // have no copy: their signatures are kept here, as what the classes need of them (kind and
    // digest), and made into shared ones only for the members of a class (or when asked for).
    struct MemberState
    {
        char digest[16];
        quint64 prefix = 0; // hash of the first bytes: read before a file is signed, or of a small file read whole
        // Of the held members whose keys meet this one's, the first: the one digested for them all.
        size_t keyLeader = noKeyLeader;
        int contentClass = noClass;
        int signatureType = 0;
        bool isFolder = false;
        bool prefixRead = false;
        bool signedMember = false;  // a signature was made, or the bytes read to make it
        bool usable = false;        // and it is not empty
        bool digestMade = false;    // digest holds the content's digest
        bool confirmed = false;     // equal to another member of its class, byte for byte
        Answer answer = Unknown;    // of the member against its class's first member
        Answer deletable = Unknown; // worked out for members of a class
        Answer asWalked = Unknown;  // worked out for the files of a class confirmed equal to another
        // The shared signature: a class member's, or one made whole by a reading (not in place).
        std::shared_ptr<const DQSignature> signature;
        // The bytes of a small file read for its signature, kept in m_held for the confirmation only.
        QByteArray content;
    };

    Members m_members;
    std::shared_ptr<DQRemovalRights> m_removalRights;
    std::vector<MemberState> m_state;
    bool m_analysed = false; // the states hold what analyse() worked out
    std::vector<std::vector<size_t>> m_classMembers;
    std::vector<size_t> m_classed; // the members of every class, class by class
    // Members by a key, sorted to find those whose keys meet; one block for the steps that do so.
    std::vector<std::pair<quint64, size_t>> m_keyed;
    std::shared_ptr<DQFolderHandles> m_folders;
    // The bytes of small files read for their signatures (MemberState::content), one block for the
    // bucket, taken in turn by the readers.
    std::unique_ptr<char[]> m_held;
    quint64 m_heldLength = 0;
    std::atomic<quint64> m_heldTaken{0};
    std::vector<std::shared_ptr<DQGroup>> m_emptyGroups; // one per class
    std::vector<int> m_folderClass;                      // empty while the folders are not told apart
    std::vector<std::vector<size_t>> m_folderClassMembers;
    const std::vector<size_t> m_noMembers;
};
