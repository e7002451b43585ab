#include "engine/DQBucketAnalysis.h"

#include "DQContentTestSupport.h"
#include "engine/DQContentDigest.h"
#include "engine/DQFile.h"
#include "engine/DQReadingPool.h"
#include "engine/DQSignature.h"
#include "support/TestSupport.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace dqcontenttest;

TEST(ContentDigestTest, theDigestIsTheSameHoweverTheBytesArriveAndDiffersForOtherBytes)
{
    const QByteArray bytes = patterned(10007);
    const QByteArray whole = DQContentDigest::digest(bytes.constData(), size_t(bytes.size()));
    EXPECT_EQ(whole.size(), DQContentDigest::length);
    for (const qsizetype piece : {1, 7, 31, 32, 33, 4096}) {
        DQContentDigest digest;
        for (qsizetype offset = 0; offset < bytes.size(); offset += piece)
            digest.addData(bytes.constData() + offset, size_t(std::min(piece, bytes.size() - offset)));
        EXPECT_EQ(digest.result(), whole) << piece;
    }
    for (const qsizetype offset : {0, 5000, 10006}) {
        const QByteArray other = withByteChanged(bytes, offset);
        EXPECT_NE(DQContentDigest::digest(other.constData(), size_t(other.size())), whole) << offset;
    }
    EXPECT_NE(DQContentDigest::digest(bytes.constData(), 10006), whole); // one byte shorter
}

TEST(ContentDigestTest, signaturesOfEitherFormCompareByTheBytesTheyStandFor)
{
    dqtest::TempTree tree;
    struct Case
    {
        qsizetype size;
        int kind;
    } const cases[] = {{5000, DQSignatureTypeWholeFile}, {600000, DQSignatureTypeSampled}};
    for (const Case &c : cases) {
        const QByteArray content = patterned(c.size, 3);
        const QString a = tree.write(QStringLiteral("a%1").arg(c.size), content);
        const QString b = tree.write(QStringLiteral("b%1").arg(c.size), content);
        const QString other = tree.write(QStringLiteral("c%1").arg(c.size), withByteChanged(content, 100));
        const auto form = DQSignature::Form::Digest;
        const DQSignature bytesA(a, quint64(c.size), DQNodeTypeOtherData, QString());
        const DQSignature digestB(b, quint64(c.size), DQNodeTypeOtherData, QString(), form);
        const DQSignature digestOther(other, quint64(c.size), DQNodeTypeOtherData, QString(), form);
        ASSERT_EQ(digestB.type(), c.kind);
        EXPECT_TRUE(digestB.holdsDigest());
        EXPECT_EQ(digestB.length(), DQSignature::digestLength);
        EXPECT_TRUE(bytesA.isEqualTo(digestB)) << c.size;
        EXPECT_TRUE(digestB.isEqualTo(bytesA)) << c.size;
        EXPECT_FALSE(digestOther.isEqualTo(bytesA)) << c.size;
        EXPECT_FALSE(digestOther.isEqualTo(digestB)) << c.size;
        EXPECT_EQ(bytesA.digest(), digestB.digest());
    }
}

std::shared_ptr<DQFile> fileAt(const QString &path)
{
    return scannedFile(path, DQNodeTypeOtherData);
}

TEST(BucketAnalysisTest, copiesShareAClassAndTheFullTestIsWorkedOutAgainstTheFirst)
{
    dqtest::TempTree tree;
    // Large files, so that the first kilobytes are looked at before anything is signed.
    const QByteArray content = patterned(600000, 1);
    const QString first = tree.write("first", content);
    tree.write("copy", content);
    tree.write("other", patterned(600000, 2));
    tree.write("samples-only", withByteChanged(content, 10300)); // equal signature, other bytes
    ::link(QFile::encodeName(first).constData(), QFile::encodeName(tree.filePath("link")).constData());
    const std::vector<std::shared_ptr<DQFile>> members = {
        fileAt(first), fileAt(tree.filePath("copy")), fileAt(tree.filePath("other")),
        fileAt(tree.filePath("samples-only")), fileAt(tree.filePath("link"))};
    for (const unsigned threads : {0u, 3u}) {
        DQReadingPool pool(threads);
        DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
        analysis.analyse(&pool, {});
        const int copies = analysis.contentClass(0);
        ASSERT_NE(copies, DQBucketAnalysis::noClass);
        EXPECT_EQ(analysis.classMembers(copies), std::vector<size_t>({0, 1, 3, 4}));
        EXPECT_EQ(analysis.contentClass(2), DQBucketAnalysis::noClass);
        EXPECT_EQ(analysis.knownAnswer(0, 1), std::optional<bool>(true));
        EXPECT_EQ(analysis.knownAnswer(0, 3), std::optional<bool>(false)); // confirmed byte for byte
        EXPECT_EQ(analysis.knownAnswer(0, 4), std::optional<bool>(true));
        // The other pairs follow from those: both equal to the first, or one equal and one not.
        EXPECT_EQ(analysis.knownAnswer(1, 4), std::optional<bool>(true));
        EXPECT_EQ(analysis.knownAnswer(1, 3), std::optional<bool>(false));
        ASSERT_TRUE(analysis.signatureOf(1));
        EXPECT_TRUE(analysis.signatureOf(1)->holdsDigest());
        EXPECT_FALSE(analysis.signatureOf(2)); // told apart by its first kilobytes alone
    }
}

TEST(BucketAnalysisTest, smallFilesAreSignedAtOnceAndEmptyOnesTakeNoPart)
{
    dqtest::TempTree tree;
    std::vector<std::shared_ptr<DQFile>> members = {
        fileAt(tree.write("a", "twelve bytes")), fileAt(tree.write("b", "twelve bytes")),
        fileAt(tree.write("c", "twelve bytez")), fileAt(tree.write("e1", "")), fileAt(tree.write("e2", ""))};
    // Ignored since it was filed: it lies in a folder that joined a group, and a copy of it outside
    // that folder must still be found.
    members.push_back(fileAt(tree.write("in-a-grouped-folder", "twelve bytes")));
    members.back()->setIgnore(true);
    DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
    analysis.analyse(nullptr, {});
    EXPECT_EQ(analysis.classMembers(analysis.contentClass(0)), std::vector<size_t>({0, 1, 5}));
    EXPECT_EQ(analysis.contentClass(2), DQBucketAnalysis::noClass);
    EXPECT_EQ(analysis.contentClass(3), DQBucketAnalysis::noClass);
    EXPECT_EQ(analysis.contentClass(4), DQBucketAnalysis::noClass);
    EXPECT_TRUE(analysis.signatureOf(2)); // signed, though it has no copy
    // Each member's signature stands for its own bytes, whether made for a class or when asked for.
    const DQSignature read(tree.filePath("c"), 12, DQNodeTypeOtherData, QString());
    EXPECT_TRUE(analysis.signatureOf(2)->isEqualTo(read));
    EXPECT_TRUE(analysis.signatureOf(0)->isEqualTo(*analysis.signatureOf(1)));
    EXPECT_FALSE(analysis.signatureOf(0)->isEqualTo(read));
}

// The seed loop visits the classes by their first members: whatever order the digests or the
// identities sort in, the classes are numbered in seed order, and a file is in one class with its
// hard links.
TEST(BucketAnalysisTest, classesAreNumberedInSeedOrder)
{
    dqtest::TempTree tree;
    const QString unique = tree.write("unique", "bytes of its own");
    ::link(QFile::encodeName(unique).constData(), QFile::encodeName(tree.filePath("unique-link")).constData());
    const std::vector<std::shared_ptr<DQFile>> members = {fileAt(tree.write("z1", "zzzzzzzzzzzzzzzz")),
                                                          fileAt(tree.write("a1", "aaaaaaaaaaaaaaaa")),
                                                          fileAt(tree.write("lone", "a lone file 16 b")),
                                                          fileAt(unique),
                                                          fileAt(tree.write("a2", "aaaaaaaaaaaaaaaa")),
                                                          fileAt(tree.write("z2", "zzzzzzzzzzzzzzzz")),
                                                          fileAt(tree.filePath("unique-link"))};
    DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
    analysis.analyse(nullptr, {});
    const std::vector<int> expected = {0, 1, DQBucketAnalysis::noClass, 2, 1, 0, 2};
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(analysis.contentClass(i), expected[i]) << i;
    EXPECT_EQ(analysis.classMembers(0), std::vector<size_t>({0, 5}));
    EXPECT_EQ(analysis.classMembers(1), std::vector<size_t>({1, 4}));
    EXPECT_EQ(analysis.classMembers(2), std::vector<size_t>({3, 6}));
}

// The bytes read for a small file's signature also confirm its copies, so each file is opened
// once; a file whose size is no longer the recorded one is read again and found changed.
TEST(BucketAnalysisTest, smallFilesAreOpenedOnceAndAFileThatGrewIsNoCopy)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(3000, 4);
    std::vector<std::shared_ptr<DQFile>> members;
    for (const char *name : {"a", "b", "c", "d"})
        members.push_back(fileAt(tree.write(name, content)));
    members.push_back(fileAt(tree.write("other", withByteChanged(content, 2999))));
    // Recorded with the others' size; it has grown since, its first bytes still those of a copy.
    members.push_back(fileAt(tree.write("grew", content + "more")));
    members.back()->setSize(quint64(content.size()));

    for (const unsigned threads : {0u, 3u}) {
        for (const std::shared_ptr<DQFile> &member : members)
            member->releaseSignature();
        DQReadingPool pool(threads);
        DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
        const OpenCounter opens(tree.path());
        analysis.analyse(&pool, {});
        const int copies = analysis.contentClass(0);
        ASSERT_NE(copies, DQBucketAnalysis::noClass);
        EXPECT_EQ(analysis.classMembers(copies), std::vector<size_t>({0, 1, 2, 3, 5}));
        for (const size_t copy : {1, 2, 3})
            EXPECT_EQ(analysis.knownAnswer(0, copy), std::optional<bool>(true)) << copy;
        EXPECT_EQ(analysis.knownAnswer(0, 5), std::optional<bool>(false));
        EXPECT_EQ(analysis.contentClass(4), DQBucketAnalysis::noClass);
        // Six signatures, then the grown file and the first member once more for its comparison.
        EXPECT_EQ(opens.count(), 8) << threads;
    }
}

// A small file's digest is made only where it can tell copies apart: for the files whose first bytes
// meet another's, for hard links, and at once for the files past the bucket's held bytes (they are
// not read again for it).
TEST(BucketAnalysisTest, smallFilesWithFirstBytesOfTheirOwnGetNoDigest)
{
    dqtest::TempTree tree;
    constexpr qsizetype size = qsizetype(DQBucketAnalysis::directlySignedLength);
    constexpr size_t held = size_t(DQBucketAnalysis::heldContentBudget / size);
    const QByteArray copied = patterned(size, 1);
    const QByteArray unheldCopied = patterned(size, 2);
    quint32 seed = 10;
    std::vector<std::shared_ptr<DQFile>> members;
    const auto add = [&](const QByteArray &content) {
        members.push_back(fileAt(tree.write(QStringLiteral("f%1").arg(members.size()), content)));
    };
    add(copied);
    add(copied);
    const QString linked = tree.write("linked", patterned(size, 3));
    ::link(QFile::encodeName(linked).constData(), QFile::encodeName(tree.filePath("link")).constData());
    members.push_back(fileAt(linked));
    members.push_back(fileAt(tree.filePath("link")));
    add(withByteChanged(copied, qsizetype(DQBucketAnalysis::keyLength) + 10)); // the same first bytes
    while (members.size() < held + 1)
        add(patterned(size, seed++));
    // Past the held bytes (when the files are read in order).
    add(unheldCopied);
    add(copied);
    add(unheldCopied);
    const size_t last = members.size() - 1;

    for (const unsigned threads : {0u, 3u}) {
        DQReadingPool pool(threads);
        DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(members));
        analysis.analyse(&pool, {});
        const std::vector<std::vector<size_t>> classes = {{0, 1, last - 1}, {2, 3}, {last - 2, last}};
        for (const std::vector<size_t> &expected : classes) {
            const int c = analysis.contentClass(expected.front());
            ASSERT_NE(c, DQBucketAnalysis::noClass) << threads << " " << expected.front();
            EXPECT_EQ(analysis.classMembers(c), expected) << threads;
            for (const size_t member : expected) {
                EXPECT_TRUE(analysis.hasDigest(member)) << threads << " " << member;
                EXPECT_EQ(analysis.knownAnswer(expected.front(), member), std::optional<bool>(true)) << member;
            }
        }
        for (size_t alone = 4; alone < last - 2; ++alone)
            EXPECT_EQ(analysis.contentClass(alone), DQBucketAnalysis::noClass) << threads << " " << alone;
        EXPECT_TRUE(analysis.hasDigest(4)); // its first bytes meet a copy's
        if (threads == 0) {
            for (size_t alone = 5; alone < held; ++alone)
                EXPECT_FALSE(analysis.hasDigest(alone)) << alone;
            EXPECT_TRUE(analysis.hasDigest(held)); // not held: digested when read
        }
        // Without a digest, a member's signature still stands for its own bytes.
        const DQSignature read(members[5]->path(), quint64(size), DQNodeTypeOtherData, QString());
        ASSERT_TRUE(analysis.signatureOf(5));
        EXPECT_TRUE(analysis.signatureOf(5)->isEqualTo(read));
        EXPECT_FALSE(analysis.signatureOf(6)->isEqualTo(read));
    }
}

// The seed loop checks every copy it found against the disk before a group is kept; for the copies
// whose every answer came from the analysis, that check was made on the readers, after the bytes
// were confirmed. Any other pair, compared by the loop itself, is checked when the loop asks.
TEST(BucketAnalysisTest, theEntryChecksOfConfirmedCopiesAreMadeAheadOnTheReaders)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(3000, 5);
    for (const char *name : {"a", "b", "c", "changed"})
        tree.write(QStringLiteral("d/") + QLatin1String(name), content);
    // First in seed order, recorded with the others' size: it has grown since and confirms nothing.
    tree.write("d/grew", content + "more");
    WalkedFolder walked = walkedFolder(tree.filePath("d"), {"grew", "a", "b"});
    walked.files[0]->setSize(quint64(content.size()));
    const WalkedFolder copies = walkedFolder(tree.filePath("d"), {"a", "b", "c", "changed"});
    // Written to since the walk read it: its bytes are still a copy's.
    tree.write("d/changed", content);
    const struct timespec later[] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, DQPath::toNative(tree.filePath("d/changed")).constData(), later, 0), 0);

    DQReadingPool pool(2);
    DQBucketAnalysis analysis(DQBucketAnalysis::seedOrder(copies.files));
    analysis.analyse(&pool, {});
    const std::vector<size_t> found = {0, 1, 2, 3};
    ASSERT_EQ(analysis.classMembers(analysis.contentClass(0)), found);
    ASSERT_TRUE(analysis.answeredAhead(found));
    ASSERT_EQ(::utimensat(AT_FDCWD, DQPath::toNative(tree.filePath("d/b")).constData(), later, 0), 0);
    for (const size_t member : {0, 1, 2})
        EXPECT_TRUE(analysis.isAsWalked(member, true)) << member; // as the readers found, b too
    EXPECT_FALSE(analysis.isAsWalked(3, true));
    EXPECT_FALSE(analysis.isAsWalked(1, false)); // asked now
    EXPECT_TRUE(analysis.isAsWalked(2, false));

    DQBucketAnalysis unconfirmed(DQBucketAnalysis::seedOrder(walked.files));
    unconfirmed.analyse(&pool, {});
    ASSERT_EQ(unconfirmed.classMembers(unconfirmed.contentClass(1)), std::vector<size_t>({0, 1, 2}));
    EXPECT_EQ(unconfirmed.knownAnswer(1, 2), std::nullopt);
    EXPECT_FALSE(unconfirmed.answeredAhead({1, 2}));
    EXPECT_TRUE(unconfirmed.isAsWalked(1, false));
    EXPECT_FALSE(unconfirmed.isAsWalked(2, false)); // b was touched above
}

TEST(BucketAnalysisTest, foldersAreToldApartByTheSizesAndSignaturesOfTheirChildren)
{
    dqtest::TempTree tree;
    for (const char *copy : {"A", "B"}) {
        tree.write(QString::fromLatin1(copy) + "/x", "twelve bytes");
        tree.write(QString::fromLatin1(copy) + "/sub/y", "four");
    }
    tree.write("C/x", "twelve bytez"); // the same shape, other content
    tree.write("C/sub/y", "four");
    tree.write("D/x", "sixteen bytes..."); // another shape
    tree.write("E/x", "twelve bytes");
    tree.write("E/sub/y", "four");
    tree.write("E/sub/empty", ""); // an empty file equals nothing, nor does its folder
    std::vector<std::shared_ptr<DQFile>> members;
    for (const char *name : {"A", "B", "C", "D", "E"})
        members.push_back(scannedFolder(tree.filePath(QString::fromLatin1(name))));

    DQBucketAnalysis analysis(members);
    analysis.analyse(nullptr, {});
    ASSERT_TRUE(analysis.folderClassMembers(0));
    EXPECT_EQ(*analysis.folderClassMembers(0), std::vector<size_t>({0, 1}));
    EXPECT_EQ(*analysis.folderClassMembers(2), std::vector<size_t>({2}));
    for (const size_t alone : {3, 4})
        EXPECT_TRUE(analysis.folderClassMembers(alone)->empty()) << alone;

    // Two folders are simply compared.
    DQBucketAnalysis pair({members[0], members[2]});
    pair.analyse(nullptr, {});
    EXPECT_FALSE(pair.folderClassMembers(0));
}

TEST(ReadingPoolTest, parallelForCallsEveryIndexOnceAndWaitingRunsWhatNoThreadBegan)
{
    for (const unsigned threads : {0u, 1u, 4u}) {
        DQReadingPool pool(threads);
        std::vector<std::atomic<int>> calls(1000);
        pool.parallelFor(calls.size(), [&calls](size_t i) { ++calls[i]; });
        for (const std::atomic<int> &count : calls)
            ASSERT_EQ(count.load(), 1) << threads;

        std::atomic<int> ran{0};
        const DQReadingPool::TaskHandle task = pool.submit([&ran] { ++ran; });
        pool.wait(task);
        EXPECT_EQ(ran.load(), 1) << threads;
        pool.wait(task); // a task runs once
        EXPECT_EQ(ran.load(), 1) << threads;
    }
}

// Queues one task per thread of the pool, each held until the others have had the time to start,
// and answers how many of them the pool's threads ran at once.
unsigned threadsTakingWork(DQReadingPool &pool)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<unsigned> started{0};
    std::atomic<bool> release{false};
    std::vector<DQReadingPool::TaskHandle> tasks;
    for (unsigned i = 0; i < pool.threadCount(); ++i) {
        tasks.push_back(pool.submit([&] {
            if (std::this_thread::get_id() == caller)
                return; // run by the wait below, once the pool's threads are counted
            ++started;
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.load() < pool.width() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Time for a thread past the width to take a task, were it wrongly free to.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const unsigned atOnce = started.load();
    release = true;
    for (const DQReadingPool::TaskHandle &task : tasks)
        pool.wait(task);
    return atOnce;
}

TEST(ReadingPoolTest, onlyTheWidthForCachedReadingTakesWorkWhileReadsComeFromMemory)
{
    std::atomic<quint64> reads{0};
    std::atomic<quint64> waited{0};
    DQReadingPool pool(4, 2, [&] { return DQRegularFile::ReadCounts{reads.load(), waited.load()}; });
    EXPECT_EQ(pool.threadCount(), 4u);
    EXPECT_EQ(threadsTakingWork(pool), 4u); // nothing read yet

    struct Step
    {
        const char *name;
        quint64 reads;
        quint64 waited;
        unsigned width;
    };
    constexpr quint64 judged = DQReadingPool::readsJudgedTogether;
    const Step steps[] = {
        {"too few reads to judge, none of them waiting", judged - 1, 0, 4},
        {"none waited", 1, 0, 2},
        {"one in 16 waited", judged, judged / 16, 4},
        {"between one in 64 and one in 16: as it was", judged, judged / 16 - 1, 4},
        {"under one in 64", judged, judged / 64 - 1, 2},
        {"between, again as it was", judged, judged / 64, 2},
        {"every read waited", 4 * judged, 4 * judged, 4},
    };
    for (const Step &step : steps) {
        reads += step.reads;
        waited += step.waited;
        pool.wait(pool.submit([] {})); // a submission judges the reads since the last judgement
        ASSERT_EQ(pool.width(), step.width) << step.name;
        EXPECT_EQ(threadsTakingWork(pool), step.width) << step.name;
    }

    // A pool without a width for cached reading keeps every thread at work.
    DQReadingPool full(3);
    EXPECT_EQ(full.width(), 3u);
    EXPECT_EQ(threadsTakingWork(full), 3u);
}

} // namespace
