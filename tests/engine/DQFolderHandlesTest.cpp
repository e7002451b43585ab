#include "engine/DQFolderHandles.h"

#include "DQContentTestSupport.h"
#include "support/NativeNames.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace dqcontenttest;

QByteArray contentOf(const DQFile &file, DQFolderHandles *folders)
{
    DQRegularFile reader;
    if (!reader.open(file, folders))
        return "(not opened)";
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    return reader.readAt(0, bytes.data(), file.size()) ? bytes : QByteArray("(not read)");
}

// Folders f0, f1, ... below the tree, each with files a and b whose bytes name them.
std::vector<WalkedFolder> walkedFolders(dqtest::TempTree &tree, int count)
{
    std::vector<WalkedFolder> folders;
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("f%1").arg(i);
        for (const char *name : {"a", "b"})
            tree.write(folder + QLatin1Char('/') + QLatin1String(name), (folder + QLatin1String(name)).toLatin1());
        folders.push_back(walkedFolder(tree.filePath(folder), {QStringLiteral("a"), QStringLiteral("b")}));
    }
    return folders;
}

TEST(FolderHandlesTest, theFilesOfAFolderAreReadBesideOneDescriptorOfIt)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 2);
    DQFolderHandles handles(8);
    for (const WalkedFolder &folder : folders) {
        for (const std::shared_ptr<DQFile> &file : folder.files)
            EXPECT_EQ(contentOf(*file, &handles), QDir(folder.folder->path()).dirName().toLatin1() + file->fileName());
    }
    EXPECT_EQ(handles.heldCount(), 2u);
    EXPECT_TRUE(handles.holdsFolderOf(*folders[0].files[0]));

    // A file that keeps its whole path has no folder to be read beside; it is read by its path.
    const std::shared_ptr<DQFile> alone = scannedFile(tree.write("alone", "by path"));
    EXPECT_EQ(contentOf(*alone, &handles), "by path");
    EXPECT_EQ(handles.heldCount(), 2u);
}

TEST(FolderHandlesTest, pastTheBudgetAFolderAskedForAgainTakesThePlaceOfTheOneUsedLeastRecently)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 3);
    const int before = dqtest::openDescriptorCount();
    {
        DQFolderHandles handles(2);
        for (const int used : {0, 1, 0, 2}) {
            ASSERT_EQ(contentOf(*folders[size_t(used)].files[0], &handles),
                      QStringLiteral("f%1a").arg(used).toLatin1());
        }
        // Once all are taken, a folder gets a place when it is asked for again soon after.
        EXPECT_FALSE(handles.holdsFolderOf(*folders[2].files[0]));
        EXPECT_EQ(contentOf(*folders[2].files[1], &handles), "f2b");
        EXPECT_EQ(handles.heldCount(), 2u);
        EXPECT_TRUE(handles.holdsFolderOf(*folders[0].files[0]));
        EXPECT_FALSE(handles.holdsFolderOf(*folders[1].files[0]));
        EXPECT_TRUE(handles.holdsFolderOf(*folders[2].files[0]));
        EXPECT_EQ(dqtest::openDescriptorCount(), before + 2);
        // The folder let go of is read by its path, and opened again when asked for again.
        EXPECT_EQ(contentOf(*folders[1].files[1], &handles), "f1b");
        EXPECT_FALSE(handles.holdsFolderOf(*folders[1].files[0]));
        EXPECT_EQ(contentOf(*folders[1].files[0], &handles), "f1a");
        EXPECT_TRUE(handles.holdsFolderOf(*folders[1].files[0]));
        EXPECT_EQ(dqtest::openDescriptorCount(), before + 2);
    }
    EXPECT_EQ(dqtest::openDescriptorCount(), before);

    // Without a budget nothing is held and every file is read by its path.
    DQFolderHandles none(0);
    EXPECT_EQ(contentOf(*folders[0].files[1], &none), "f0b");
    EXPECT_EQ(none.heldCount(), 0u);
    EXPECT_EQ(dqtest::openDescriptorCount(), before);
}

// Whether the thread is inside the given system call now (blocked in it, or about to return).
bool isInSystemCall(pid_t thread, long call)
{
    QFile status(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    return status.open(QIODevice::ReadOnly) && status.readAll().split(' ').value(0).toLong() == call;
}

// An open beside a folder runs outside the set's lock: while one waits (here on a FIFO without a
// writer), other folders are still served, and the folder in use is not let go of to make room.
TEST(FolderHandlesTest, aFolderInUseByAnOpenIsKeptWhileOthersAreServed)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 2);
    const QByteArray fifo = QFile::encodeName(tree.filePath("f0/fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int before = dqtest::openDescriptorCount();
    {
        DQFolderHandles handles(1);
        ASSERT_EQ(contentOf(*folders[0].files[0], &handles), "f0a");
        std::atomic<pid_t> waiter{0};
        std::optional<int> waited;
        std::thread waiting([&] {
            waiter = ::gettid();
            waited = handles.openBeside(*folders[0].files[0], "fifo", O_RDONLY | O_CLOEXEC);
        });
        while (waiter == 0 || !isInSystemCall(waiter, SYS_openat))
            std::this_thread::yield();
        // Asked for twice, f1 would take f0's place, were f0 not in use: it is read all the same.
        for (int ask = 0; ask < 2; ++ask)
            EXPECT_EQ(contentOf(*folders[1].files[0], &handles), "f1a") << ask;
        EXPECT_TRUE(handles.holdsFolderOf(*folders[0].files[0]));
        EXPECT_FALSE(handles.holdsFolderOf(*folders[1].files[0]));
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(writer, 0);
        waiting.join();
        if (writer >= 0)
            ::close(writer);
        ASSERT_TRUE(waited.has_value());
        EXPECT_GE(*waited, 0);
        if (*waited >= 0)
            ::close(*waited);
        EXPECT_EQ(handles.heldCount(), 1u);
        EXPECT_EQ(dqtest::openDescriptorCount(), before + 1);
    }
    EXPECT_EQ(dqtest::openDescriptorCount(), before);
}

// Folders come and go all through a long scan: whatever was let go of, every folder kept is still
// found, and only those.
TEST(FolderHandlesTest, foldersLetGoOfOverAndOverLeaveTheKeptOnesFound)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 120);
    constexpr size_t budget = 16;
    DQFolderHandles handles(budget);
    for (int round = 0; round < 3; ++round) {
        for (size_t k = 0; k < folders.size(); ++k) {
            const size_t i = (k * 37 + size_t(round) * 11) % folders.size();
            // Asked for twice in a row, a folder gets a place even when all are taken.
            for (const std::shared_ptr<DQFile> &file : folders[i].files)
                ASSERT_EQ(contentOf(*file, &handles),
                          QDir(folders[i].folder->path()).dirName().toLatin1() + file->fileName());
            ASSERT_TRUE(handles.holdsFolderOf(*folders[i].files[0])) << round << " " << i;
            size_t found = 0;
            for (const WalkedFolder &folder : folders)
                found += handles.holdsFolderOf(*folder.files[0]) ? 1 : 0;
            ASSERT_EQ(found, handles.heldCount()) << round << " " << i;
            ASSERT_EQ(handles.heldCount(), std::min(budget, k + 1 + size_t(round) * folders.size()));
        }
    }
}

// Whatever now lies at a walked file's place, only the walked file is ever read; a folder that is
// no longer the walked one is not kept.
TEST(FolderHandlesTest, onlyTheFileTheWalkRecordedIsRead)
{
    struct Case
    {
        const char *what;
        void (*change)(dqtest::TempTree &tree);
        bool folderKept;
        // Through a link to the folder the walked file itself is reached, as its path leads there.
        bool walkedFileThere = false;
    } const cases[] = {
        // Kept elsewhere, so that the new file cannot get the inode number it frees.
        {"the file was replaced",
         [](dqtest::TempTree &tree) {
             QFile::rename(tree.filePath("f0/a"), tree.filePath("old-a"));
             tree.write("f0/a", "f0a");
         },
         true},
        {"a link took its place",
         [](dqtest::TempTree &tree) {
             QFile::rename(tree.filePath("f0/a"), tree.filePath("old-a"));
             makeSymlink(tree.filePath("f0/b"), tree.filePath("f0/a"));
         },
         true},
        {"a FIFO took its place",
         [](dqtest::TempTree &tree) {
             QFile::rename(tree.filePath("f0/a"), tree.filePath("old-a"));
             makeFifo(tree.filePath("f0/a"));
         },
         true},
        {"the folder was replaced by a copy",
         [](dqtest::TempTree &tree) {
             QDir(tree.path()).rename("f0", "moved");
             tree.write("f0/a", "f0a");
         },
         false},
        {"a link to the folder took its place",
         [](dqtest::TempTree &tree) {
             QDir(tree.path()).rename("f0", "moved");
             makeSymlink(tree.filePath("moved"), tree.filePath("f0"));
         },
         false, true},
    };
    for (const Case &c : cases) {
        for (const bool folderLives : {true, false}) {
            dqtest::TempTree tree;
            WalkedFolder walked = walkedFolders(tree, 1).front();
            c.change(tree);
            // The tree keeps only the folders that may be copies: most files outlive their folder's node.
            if (!folderLives)
                walked.folder.reset();
            const DQFile &file = *walked.files[0];
            DQFolderHandles handles(4);
            DQRegularFile reader;
            EXPECT_EQ(reader.open(file, &handles), c.walkedFileThere) << c.what << folderLives;
            EXPECT_EQ(reader.open(file, nullptr), c.walkedFileThere) << c.what << folderLives;
            if (folderLives) {
                EXPECT_EQ(handles.holdsFolderOf(file), c.folderKept) << c.what;
            }
            // Its neighbour, untouched, reads as ever.
            if (c.folderKept) {
                EXPECT_EQ(contentOf(*walked.files[1], &handles), "f0b") << c.what;
            }
        }
    }
}

TEST(FolderHandlesTest, namesThatAreNotUtf8AreOpenedByTheirBytes)
{
    dqtest::TempTree tree;
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9");
    const QByteArray names[] = {"caf\xE9.txt", "a\xEF\xBF\xBD", "plain.txt"};
    QStringList decoded;
    for (const QByteArray &name : names) {
        dqtest::writeNative(tree, "Ordner \xE9t\xE9/" + name, name);
        decoded.append(DQPath::fromNative(name));
    }
    const WalkedFolder walked = walkedFolder(DQPath::fromNative(dqtest::nativePath(tree, "Ordner \xE9t\xE9")), decoded);
    DQFolderHandles handles(4);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(contentOf(*walked.files[i], &handles), names[i]) << names[i].toHex().toStdString();
    EXPECT_TRUE(handles.holdsFolderOf(*walked.files[0]));
}

TEST(FolderHandlesTest, theObserverSeesEveryOpenByTheFilesPath)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 1);
    QStringList seen;
    DQRegularFile::setOpenObserverForTesting([&seen](const QString &path) { seen.append(path); });
    DQFolderHandles handles(4);
    for (const std::shared_ptr<DQFile> &file : folders[0].files)
        contentOf(*file, &handles);
    contentOf(*folders[0].files[0], nullptr);
    DQRegularFile::setOpenObserverForTesting({});
    EXPECT_EQ(seen, QStringList({tree.filePath("f0/a"), tree.filePath("f0/b"), tree.filePath("f0/a")}));
}

TEST(FolderHandlesTest, readersOnManyThreadsShareTheSetWithinItsBudget)
{
    dqtest::TempTree tree;
    const std::vector<WalkedFolder> folders = walkedFolders(tree, 40);
    const int before = dqtest::openDescriptorCount();
    // One lock for a few folders; split locks past that.
    for (const size_t budget : {size_t(5), size_t(300)}) {
        {
            DQFolderHandles handles(budget);
            std::atomic<int> wrong{0};
            std::vector<std::thread> readers;
            for (int t = 0; t < 6; ++t) {
                readers.emplace_back([&, t] {
                    for (int round = 0; round < 20; ++round) {
                        for (size_t k = 0; k < folders.size(); ++k) {
                            const size_t i = (k * 7 + size_t(t) * 3 + size_t(round)) % folders.size();
                            const DQFile &file = *folders[i].files[size_t(round + t) % 2];
                            if (contentOf(file, &handles) !=
                                QDir(folders[i].folder->path()).dirName().toLatin1() + file.fileName())
                                ++wrong;
                        }
                    }
                });
            }
            for (std::thread &reader : readers)
                reader.join();
            EXPECT_EQ(wrong.load(), 0) << budget;
            EXPECT_LE(handles.heldCount(), budget);
            EXPECT_LE(dqtest::openDescriptorCount(), before + int(budget));
        }
        EXPECT_EQ(dqtest::openDescriptorCount(), before) << budget;
    }
}

TEST(FolderHandlesTest, theReadersOfOverlappingAnalysesShareOneSet)
{
    std::shared_ptr<DQFolderHandles> first = DQFolderHandles::shared();
    const std::shared_ptr<DQFolderHandles> second = DQFolderHandles::shared();
    EXPECT_EQ(first, second);
    const DQFolderHandles *shared = first.get();
    first.reset();
    EXPECT_EQ(DQFolderHandles::shared().get(), shared); // still held by second
    EXPECT_GT(DQFolderHandles::defaultBudget(), 0u);
    EXPECT_LE(DQFolderHandles::defaultBudget(), DQFolderHandles::maxBudget);
}

} // namespace
