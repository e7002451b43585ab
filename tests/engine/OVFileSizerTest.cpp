/*
 * Checks how OVFileSizer weighs real files made in a temporary tree, taking the expected numbers
 * from lstat rather than from constants, so they hold on file systems with other block sizes. The
 * tests cover the two counting modes, hard and symbolic links, names that are not UTF-8, paths
 * that cannot be read, and stop requests. The mode and the list of stopped paths are static state
 * shared by the whole process, so the fixture puts both back after each test.
 */
#include "engine/OVFileSizer.h"

#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat so that a symbolic link reports its own blocks, not those of its target. A failed
// call marks the test as failed but still returns the zeroed structure, so later arithmetic sees
// zeros rather than garbage.
struct stat linkStatus(const QString &path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::lstat(DQPath::toNative(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// st_blocks counts units of 512 bytes whatever st_blksize says: 24 blocks are 12288 bytes, for
// example.
quint64 allocatedBytes(const QString &path)
{
    return quint64(linkStatus(path).st_blocks) * 512;
}

void makeHardLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

void makeSymbolicLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

class FileSizerTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a test that switched the mode or left a stop request
    // behind cannot change the results of the next one.
    void TearDown() override
    {
        OVFileSizer::setReturnUncompressedFileSize(false);
        OVFileSizer::restorePathsToBeStopped();
    }

    dqtest::TempTree m_tree;
};

TEST_F(FileSizerTest, theStandingModeWeighsAllocatedBlocks)
{
    EXPECT_FALSE(OVFileSizer::returnUncompressedFileSize());
    const QString file = m_tree.write(QStringLiteral("a.bin"), QByteArray(10000, 'x'));
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(file), allocatedBytes(file));
    EXPECT_GE(OVFileSizer::itemSizeAtPath(file), quint64(10000));
}

TEST_F(FileSizerTest, aSparseFileWeighsWhatItHoldsOnDiskAndItsLengthWhenUncompressed)
{
    const QString file = m_tree.write(QStringLiteral("sparse.img"), QByteArray());
    // 3 TB of holes: far beyond the size where blocks could ever have overflowed a count.
    const qint64 length = qint64(3) << 40;
    // Lengthening with truncate writes no data, so the file gets its 3 TB length while holding
    // next to nothing on disk.
    if (::truncate(QFile::encodeName(file).constData(), length) != 0)
        GTEST_SKIP() << "the file system of the temporary folder refuses large sparse files";

    EXPECT_EQ(OVFileSizer::itemSizeAtPath(file), allocatedBytes(file));
    EXPECT_LT(OVFileSizer::itemSizeAtPath(file), quint64(1) << 20);

    OVFileSizer::setReturnUncompressedFileSize(true);
    const quint64 preferred = quint64(linkStatus(file).st_blksize);
    // Integer rounding up to a whole preferred block. With blocks of 4096, a length of 1 gives (1
    // + 4095) / 4096 * 4096 = 4096, while a length that is already a multiple stays as it is.
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(file), (quint64(length) + preferred - 1) / preferred * preferred);
}

TEST_F(FileSizerTest, theUncompressedModeRoundsUpToPreferredBlocksAndLeavesFoldersOut)
{
    OVFileSizer::setReturnUncompressedFileSize(true);
    const QString folder = m_tree.mkdir(QStringLiteral("folder"));
    m_tree.write(QStringLiteral("folder/one.txt"), "1");
    m_tree.write(QStringLiteral("folder/sub/two.txt"), "22");
    const quint64 preferred = quint64(linkStatus(folder).st_blksize);
    // One byte and two bytes each round up to one preferred block. The folder and its sub folder
    // add nothing, which is why the sum is exactly two blocks.
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(folder), 2 * preferred);
}

TEST_F(FileSizerTest, hardLinkedFilesAreOneCopyInATreeButFullWeightPerEntry)
{
    const QString folder = m_tree.mkdir(QStringLiteral("tree"));
    const QString file = m_tree.write(QStringLiteral("tree/photo.jpg"), QByteArray(50000, 'p'));
    // Taken while the photo has a single name; the folder's own blocks may be part of it, hence
    // the comparison with "at least" below.
    const quint64 alone = OVFileSizer::itemSizeAtPath(folder);
    EXPECT_GE(alone, allocatedBytes(file));

    makeHardLink(file, m_tree.filePath(QStringLiteral("tree/photo copy.jpg")));
    makeHardLink(file, m_tree.filePath(QStringLiteral("tree/sub-photo.jpg")));
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(folder), alone);

    // The per-entry weight that the scan's own walk uses keeps each name at its full weight.
    QByteArray root = QFile::encodeName(folder);
    // fts_open wants a null-terminated array of writable strings, so the path is held in a local
    // byte array that outlives the call.
    char *roots[] = {root.data(), nullptr};
    // FTS_PHYSICAL reports links themselves instead of following them, and FTS_NOCHDIR keeps the
    // walk from changing the working directory of the test process.
    FTS *walk = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    ASSERT_NE(walk, nullptr);
    int files = 0;
    while (const FTSENT *entry = fts_read(walk)) {
        if (entry->fts_info != FTS_F)
            continue;
        ++files;
        // The original name plus two links make three names for one inode, and the walk must meet
        // all of them.
        EXPECT_EQ(entry->fts_statp->st_nlink, nlink_t(3));
        EXPECT_EQ(OVFileSizer::itemSizeWithFTSEntry(entry), allocatedBytes(file));
    }
    fts_close(walk);
    EXPECT_EQ(files, 3);
}

TEST_F(FileSizerTest, aSymbolicLinkWeighsItselfNotItsTarget)
{
    const QString big = m_tree.write(QStringLiteral("outside/big.bin"), QByteArray(1 << 20, 'b'));
    const QString folder = m_tree.mkdir(QStringLiteral("tree"));
    m_tree.write(QStringLiteral("tree/small.txt"), "small");
    const quint64 before = OVFileSizer::itemSizeAtPath(folder);

    const QString fileLink = m_tree.filePath(QStringLiteral("tree/big link"));
    const QString folderLink = m_tree.filePath(QStringLiteral("tree/outside link"));
    makeSymbolicLink(big, fileLink);
    makeSymbolicLink(m_tree.filePath(QStringLiteral("outside")), folderLink);

    // Both targets lie outside the weighed folder, so the growth has to be the blocks of the two
    // links alone.
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(folder), before + allocatedBytes(fileLink) + allocatedBytes(folderLink));
    // Following either link would add the 1 MiB file and break this bound.
    EXPECT_LT(OVFileSizer::itemSizeAtPath(folder), allocatedBytes(big));
}

TEST_F(FileSizerTest, namesThatAreNotUtf8AreWeighedByTheirOwnEntries)
{
    // The U+FFFD spelling of the folder holds far more, so weighing it instead would show.
    m_tree.write(QStringLiteral("Dossier \uFFFD/big.bin"), QByteArray(100000, 'x'));
    // A lone E9 byte is Latin-1 for é but not valid UTF-8, so the name survives only if the path
    // keeps its raw bytes on the way to the system calls.
    const QString folder = dqtest::mkdirNative(m_tree, "Dossier \xE9");
    const QString file = dqtest::writeNative(m_tree, "Dossier \xE9/caf\xE9.bin", QByteArray(10000, 'x'));
    // The standing mode counts a folder's own blocks as well as those of its files.
    const quint64 expected = allocatedBytes(folder) + allocatedBytes(file);
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(folder), expected);
    EXPECT_EQ(OVFileSizer::itemSizeAtURL(DQPath::fileURL(folder)), expected);
    // Turning the URL into percent-encoded text and parsing it again must still lead to the same
    // raw bytes.
    EXPECT_EQ(OVFileSizer::itemSizeAtURL(QUrl(DQPath::fileURL(file).toString(QUrl::FullyEncoded))),
              OVFileSizer::itemSizeAtPath(file));
    EXPECT_GE(OVFileSizer::itemSizeAtPath(file), quint64(10000));
}

TEST_F(FileSizerTest, pathsThatCannotBeWeighedAnswerZero)
{
    QStringList lines;
    // The sink captures a local list by reference, so it has to be taken out again before this
    // test returns.
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(QString()), quint64(0));
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(m_tree.filePath(QStringLiteral("missing"))), quint64(0));
    EXPECT_EQ(OVFileSizer::itemSizeAtURL(QUrl::fromLocalFile(m_tree.filePath(QStringLiteral("missing")))), quint64(0));
    DQLog::setSinkForTesting(nullptr);
    EXPECT_FALSE(lines.filter(QStringLiteral("missing: ")).isEmpty());
}

TEST_F(FileSizerTest, aStopRequestEndsOneWalkOfItsPathOnly)
{
    const QString folder = m_tree.mkdir(QStringLiteral("tree"));
    m_tree.write(QStringLiteral("tree/a.bin"), QByteArray(20000, 'a'));
    const quint64 full = OVFileSizer::itemSizeAtPath(folder);
    ASSERT_GT(full, quint64(0));

    OVFileSizer::stopScanningForPath(folder);
    OVFileSizer::stopScanningForPath(folder); // asked twice, still one request
    OVFileSizer::stopScanningForPath(m_tree.filePath(QStringLiteral("elsewhere")));
    EXPECT_EQ(OVFileSizer::itemSizeAtPath(folder), full); // only the stoppable walk listens
    // The first stoppable walk finds the request and answers zero, using it up. Because the second
    // request for the same folder was not counted separately, the next walk is complete again.
    EXPECT_EQ(OVFileSizer::itemSizeAtPathAbleToStop(folder), quint64(0));
    EXPECT_EQ(OVFileSizer::itemSizeAtPathAbleToStop(folder), full); // the request was used up

    OVFileSizer::stopScanningForPath(folder);
    // Clearing the requests before any walk has used them must leave the next stoppable walk
    // undisturbed.
    OVFileSizer::restorePathsToBeStopped();
    EXPECT_EQ(OVFileSizer::itemSizeAtPathAbleToStop(folder), full);
}

} // namespace
