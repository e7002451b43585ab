#include "engine/DQRegularFile.h"

#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const DQRegularFile &file)
{
    const std::optional<quint64> size = file.currentSize();
    if (!size)
        return {};
    QByteArray bytes(qsizetype(*size), Qt::Uninitialized);
    return file.readAt(0, bytes.data(), *size) ? bytes : QByteArray();
}

// Names that are not UTF-8, each beside the name that a U+FFFD round trip would turn it into.
TEST(RegularFileTest, opensTheFileOfTheScannedBytes)
{
    dqtest::TempTree tree;
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9");
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9/sub\xFF");
    struct Case
    {
        QByteArray name;
        QByteArray content;
    };
    const Case cases[] = {
        {"caf\xE9.txt", "latin-1"},
        {"a\x80", "stray continuation byte"},
        {"a\xEF\xBF\xBD", "real replacement character"},
        {"Ordner \xE9t\xE9/sub\xFF/\xC3\xA9\xE9", "inside folders with such names"},
    };
    for (const Case &c : cases)
        dqtest::writeNative(tree, c.name, c.content);

    for (const Case &c : cases) {
        DQRegularFile file;
        ASSERT_TRUE(file.open(DQPath::fromNative(dqtest::nativePath(tree, c.name)))) << c.name.toHex().toStdString();
        EXPECT_EQ(contentOf(file), c.content) << c.name.toHex().toStdString();
    }

    // The same from a folder down, as a package's files are read.
    DQRegularFile below;
    ASSERT_TRUE(below.openBelow(DQPath::fromNative(dqtest::nativePath(tree, "Ordner \xE9t\xE9")),
                                DQPath::fromNative(QByteArray("sub\xFF/\xC3\xA9\xE9"))));
    EXPECT_EQ(contentOf(below), "inside folders with such names");

    // The decoded form of a Latin-1 name is no other spelling of it.
    DQRegularFile utf8;
    EXPECT_FALSE(utf8.open(DQPath::fromNative(dqtest::nativePath(tree, "caf\xC3\xA9.txt"))));
}

// Drops the pages of [offset, offset + length) of path from the page cache; false when the file
// system keeps them anyway (a file system in memory).
bool dropFromMemory(const QString &path, off_t offset, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    ::posix_fadvise(fd, offset, length, POSIX_FADV_DONTNEED);
    struct stat status;
    ::fstat(fd, &status);
    void *mapped = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(size_t((status.st_size + page - 1) / page));
    const bool asked = ::mincore(mapped, size_t(status.st_size), resident.data()) == 0;
    ::munmap(mapped, size_t(status.st_size));
    if (!asked)
        return false;
    for (off_t at = offset; at < offset + length; at += page) {
        if (resident[size_t(at / page)] & 1)
            return false;
    }
    return true;
}

TEST(RegularFileTest, aReadThatWaitsForTheDiskIsCountedAndStillReadsEveryByte)
{
    dqtest::TempTree tree;
    constexpr qsizetype length = 1 << 20;
    QByteArray content(length, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(content.data()), length / 4);
    const QString path = tree.write(QStringLiteral("big.bin"), content);

    struct Case
    {
        const char *name;
        off_t dropped;
    };
    // All of it on the disk; the first half in memory, which a read hands out before it waits.
    for (const Case c : {Case{"whole file", 0}, Case{"second half", length / 2}}) {
        if (!dropFromMemory(path, c.dropped, length - c.dropped))
            GTEST_SKIP() << "this file system keeps its files in memory";
        DQRegularFile file;
        ASSERT_TRUE(file.open(path));
        const DQRegularFile::ReadCounts before = DQRegularFile::readCounts();
        EXPECT_EQ(contentOf(file), content) << c.name;
        EXPECT_EQ(DQRegularFile::readCounts().waited - before.waited, 1u) << c.name;

        // Now in memory: no read waits, and every read is counted, a few together.
        for (unsigned i = 0; i < 2 * DQRegularFile::readsCountedTogether; ++i)
            ASSERT_EQ(contentOf(file), content) << c.name;
        const DQRegularFile::ReadCounts after = DQRegularFile::readCounts();
        EXPECT_EQ(after.waited - before.waited, 1u) << c.name;
        EXPECT_GE(after.reads - before.reads, DQRegularFile::readsCountedTogether) << c.name;
    }

    // The end of a file that shrank is told by a read that waits, never taken from memory alone.
    DQRegularFile file;
    ASSERT_TRUE(file.open(path));
    char byte;
    EXPECT_FALSE(file.readAt(quint64(length), &byte, 1));
    EXPECT_TRUE(file.readAt(quint64(length - 1), &byte, 1));
    EXPECT_EQ(byte, content.back());
}

} // namespace
