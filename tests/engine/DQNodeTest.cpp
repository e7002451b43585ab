#include "engine/DQFolder.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQSignature.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"
#include "support/TestSupport.h"

#include <QObject>

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// A guard against accidental growth: a scan holds a node per file, a million of them at once.
// Grow the bound only for a field every scanned file needs.
constexpr size_t kScannedFileSizeBound = 192;
static_assert(sizeof(DQFile) <= kScannedFileSizeBound, "a scanned file must stay small");
static_assert(!std::is_copy_constructible_v<DQNode> && !std::is_copy_assignable_v<DQNode>,
              "nodes are identity objects: share the pointer");

struct Notice
{
    DQChangePhase phase;
    QString key;
    bool onMainThread;
    quint64 sizeSeen;
};

// Runs work on a worker thread and serves the main thread until it is done, as a view would.
void runOnWorkerServingMainThread(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    EXPECT_TRUE(dqtest::spinUntil([&] { return done.load(); }));
    worker.join();
}

TEST(DQNodeTest, scannedNodesAreSharedNotCopied)
{
    const std::shared_ptr<DQFile> file = DQFile::create(QStringLiteral("/data/a.txt"), QString(), 10);
    EXPECT_EQ(file->shared_from_this().get(), file.get());
    EXPECT_LE(sizeof(DQFile), kScannedFileSizeBound);
}

TEST(DQNodeTest, aScannedFileHasNoNameAndShowsItsPath)
{
    const auto file = DQFile::create(QStringLiteral("/data/a b.txt"), QString(), 10, 4096);
    EXPECT_TRUE(file->previewItemTitle().isNull());
    EXPECT_EQ(file->previewItemURL(), QUrl::fromLocalFile(QStringLiteral("/data/a b.txt")));
    EXPECT_EQ(file->description(), QStringLiteral("/data/a b.txt"));
    EXPECT_EQ(file->iconSource().path, QStringLiteral("/data/a b.txt"));
    EXPECT_TRUE(file->iconSource().imageName.isEmpty());
    EXPECT_EQ(file->size(), 10u);
    EXPECT_EQ(file->sizeOnDisk(), 4096u);

    file->setName(QStringLiteral("Shown"));
    EXPECT_EQ(file->previewItemTitle(), QStringLiteral("Shown"));

    const auto nameless = DQFile::create(QString(), QString(), 0);
    EXPECT_TRUE(nameless->previewItemURL().isEmpty());
    EXPECT_TRUE(nameless->iconSource().path.isEmpty());
}

TEST(DQNodeTest, theInodeNumberIsTheInodeOfTheIdentity)
{
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    EXPECT_FALSE(file->fileIdentity().isValid());
    file->setFileIdentity({7, 42});
    EXPECT_EQ(file->inodeNumber(), 42u);
    EXPECT_EQ(file->fileIdentity(), (DQFileIdentity{7, 42}));
    EXPECT_NE(file->fileIdentity(), (DQFileIdentity{8, 42})); // same inode on another device
}

TEST(DQNodeTest, sizeChangesFromAWorkerArriveOnTheMainThreadWhileTheWorkerWaits)
{
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 10);
    QObject context;
    std::mutex mutex;
    std::vector<Notice> notices;
    std::atomic<bool> setterReturned{false};
    bool workerWaited = true;
    file->addObserver(QStringLiteral("size"), &context, [&](DQChangePhase phase, const QString &key) {
        std::lock_guard lock(mutex);
        notices.push_back({phase, key, DQMainThread::isMainThread(), file->size()});
        workerWaited = workerWaited && !setterReturned.load();
    });

    runOnWorkerServingMainThread([&] {
        file->setSize(25);
        setterReturned = true;
    });

    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].phase, DQChangePhase::WillChange);
    EXPECT_EQ(notices[0].sizeSeen, 10u); // before the store
    EXPECT_EQ(notices[1].phase, DQChangePhase::DidChange);
    EXPECT_EQ(notices[1].sizeSeen, 25u); // after it
    for (const Notice &notice : notices) {
        EXPECT_EQ(notice.key, QStringLiteral("size"));
        EXPECT_TRUE(notice.onMainThread);
    }
    EXPECT_TRUE(workerWaited);
}

TEST(DQNodeTest, anUnobservedNodeChangedFromAWorkerNeverWaitsForTheMainThread)
{
    const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 10);
    // The main thread does not serve its queue here: a hop would block the worker for good.
    auto work = std::async(std::launch::async, [&] {
        folder->addChildFile(file);
        file->setNeedToRemove(true);
        file->setWasRemoved(true);
        folder->setSize(99);
    });
    ASSERT_EQ(work.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(folder->size(), 99u);
    EXPECT_TRUE(file->needToRemove());
    EXPECT_TRUE(file->wasRemoved());
}

TEST(DQNodeTest, removingAChildStepsTheCountOnlyForAMember)
{
    const auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
    const auto a = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    const auto b = DQFile::create(QStringLiteral("/data/b"), QString(), 1);
    const auto stranger = DQFile::create(QStringLiteral("/elsewhere/c"), QString(), 1);
    folder->addChild(a);
    folder->addChild(b);
    EXPECT_EQ(folder->childrenCount(), 2u);

    folder->removeChild(stranger.get());
    EXPECT_EQ(folder->childrenCount(), 2u);

    folder->removeChild(a.get());
    EXPECT_EQ(folder->childrenCount(), 1u);
    ASSERT_EQ(folder->children().size(), 1u);
    EXPECT_EQ(folder->children().front(), b);
    EXPECT_EQ(folder->childrenSnapshot(), folder->children());
    EXPECT_TRUE(a->children().empty()); // a file has no list of its own
}

TEST(DQNodeTest, theSignatureIsKeptUntilReleased)
{
    dqtest::TempTree tree;
    const QString path = tree.write(QStringLiteral("a.bin"), QByteArray(100, 'x'));
    const auto file = DQFile::create(path, QString(), 100);

    const std::shared_ptr<const DQSignature> first = file->signature();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length(), 100u);
    EXPECT_EQ(file->signature(), first);

    file->releaseSignature();
    const std::shared_ptr<const DQSignature> second = file->signature();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isEqualTo(*first));

    // A group takes over a member's signature.
    const auto other = DQFile::create(QStringLiteral("/data/b"), QString(), 100);
    other->setSignature(second);
    EXPECT_EQ(other->signature(), second);
}

TEST(DQNodeTest, aVeryDeepTreeIsFlaggedAndReleasedWithoutOneCallPerLevel)
{
    // Deep enough that one stack frame per level would overflow the thread's stack.
    constexpr int kDepth = 100000;
    auto top = DQFolder::create(QStringLiteral("/deep"), QString(), 0);
    std::weak_ptr<DQFolder> deepest;
    {
        std::shared_ptr<DQFolder> parent = top;
        for (int level = 0; level < kDepth; ++level) {
            auto child = DQFolder::create(QStringLiteral("/deep/d"), QString(), 0);
            parent->addChildFile(child);
            parent = std::move(child);
        }
        deepest = parent;
    }
    top->setIgnore(true);
    top->setRemoveForbidden(true);
    const std::shared_ptr<DQFolder> bottom = deepest.lock();
    ASSERT_TRUE(bottom);
    EXPECT_TRUE(bottom->ignore());
    EXPECT_TRUE(bottom->removeForbidden());

    std::weak_ptr<DQFolder> watched = top;
    top.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(bottom->parentFolder()); // its folder went with the tree
}

} // namespace

// The result store renames a file on the main thread while a marking or removal thread reads it.
TEST(DQNodeTest, aPathReadWhileTheNodeIsRenamedIsAlwaysOneOfItsPaths)
{
    const auto file = DQFile::create(QStringLiteral("/data/0"), QString(), 1);
    std::atomic<bool> done{false};
    std::atomic<int> strange{0};
    std::thread reader([&] {
        while (!done.load()) {
            const QString path = file->path();
            if (!path.startsWith(QLatin1String("/data/")))
                ++strange;
        }
    });
    for (int i = 1; i <= 2000; ++i)
        file->setPath(QStringLiteral("/data/%1").arg(i));
    done = true;
    reader.join();
    EXPECT_EQ(strange.load(), 0);
    EXPECT_EQ(file->path(), QStringLiteral("/data/2000"));
}

namespace {

class FixedDelegate : public DQNodeDelegate
{
public:
    bool stopSignaturesComparing() const override { return false; }
};

// Nodes keep their delegate by its place in a process-wide list; far more delegates than the list
// has places must still each come back from their own node, and the delegate and the flags that
// share its word never disturb each other, also when set from several threads at once.
TEST(DQNodeTest, everyNodeAnswersTheDelegateItWasGiven)
{
    constexpr int count = 600;
    std::vector<FixedDelegate> delegates(count);
    std::vector<std::shared_ptr<DQFile>> files;
    for (int i = 0; i < count; ++i)
        files.push_back(DQFile::create(QStringLiteral("/data/%1").arg(i), QString(), 1));

    std::vector<std::thread> setters;
    for (int part = 0; part < 4; ++part) {
        setters.emplace_back([&, part] {
            for (int i = part; i < count; i += 4) {
                files[i]->setIgnore(true);
                files[i]->setDelegate(&delegates[i]);
                files[i]->setRemoveForbidden(true);
            }
        });
    }
    for (std::thread &setter : setters)
        setter.join();

    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(files[i]->delegate(), &delegates[i]) << i;
        EXPECT_TRUE(files[i]->ignore()) << i;
        EXPECT_TRUE(files[i]->removeForbidden()) << i;
    }
    files.front()->setDelegate(nullptr);
    files.back()->setDelegate(nullptr);
    EXPECT_EQ(files.front()->delegate(), nullptr);
    EXPECT_EQ(files.back()->delegate(), nullptr);
    EXPECT_TRUE(files.back()->ignore());
    EXPECT_EQ(DQFile::create(QStringLiteral("/data/new"), QString(), 1)->delegate(), nullptr);
}

// The device is kept like the delegate, by its place in a list: identities on more devices than
// the list has places, device 0 and the largest device numbers all come back whole.
TEST(DQNodeTest, everyIdentityComesBackWholeWhateverItsDevice)
{
    std::vector<std::pair<std::shared_ptr<DQFile>, DQFileIdentity>> files;
    for (quint64 device = 0; device < 600; ++device)
        files.push_back({DQFile::create(QStringLiteral("/data/a"), QString(), 1), {device * 7919, device + 1}});
    files.push_back({DQFile::create(QStringLiteral("/data/b"), QString(), 1), {~quint64(0), ~quint64(0)}});
    for (auto &[file, identity] : files) {
        file->setDelegate(nullptr);
        file->setFileIdentity(identity);
        file->setIgnore(true);
    }
    for (const auto &[file, identity] : files) {
        EXPECT_EQ(file->fileIdentity(), identity) << identity.device;
        EXPECT_EQ(file->inodeNumber(), identity.inode);
        EXPECT_TRUE(file->ignore());
    }
    files.back().first->setFileIdentity({3, 4});
    EXPECT_EQ(files.back().first->fileIdentity(), (DQFileIdentity{3, 4}));
}

// A walked file keeps only its name; whatever the name holds, its path, its name and what is
// derived from the name (title, type identifier) are those of the whole path.
TEST(DQNodeTest, aWalkedFileAnswersForItsNameWhateverItHolds)
{
    const QString names[] = {
        QStringLiteral("a.txt"),
        QStringLiteral("a name long enough to lie outside the node.jpeg"),
        QStringLiteral("\u65e5\u672c\u8a9e.pdf"),
        QString(QChar(0xDC80)) + QStringLiteral(".mp3"),
    };
    const DQFolderPath folder(QStringLiteral("/data/f\u00e4cher"));
    for (const QString &name : names) {
        const auto walked = DQFile::createInFolder(folder, name, 1, 1);
        const auto whole = DQFile::create(folder.path() + QLatin1Char('/') + name, QString(), 1);
        EXPECT_EQ(walked->path(), whole->path()) << name.toStdString();
        EXPECT_EQ(walked->fileName(), name) << name.toStdString();
        EXPECT_EQ(whole->fileName(), name) << name.toStdString();
        EXPECT_EQ(walked->title(), whole->title()) << name.toStdString();
        EXPECT_EQ(walked->uti(), whole->uti()) << name.toStdString();
    }
}

// The bytes handed to the system for a node are exactly those DQPath::toNative makes of its name
// and path, whichever way the node holds them: a name beside a folder (ASCII, Latin-1, UTF-16,
// the stand-ins of undecodable bytes), the root folder, a whole path, a renamed node, and a path
// too long for the stack buffer.
TEST(DQNodeTest, nativeBytesAreThoseOfTheNameAndPath)
{
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".bin");
    const QString deepFolder = QStringLiteral("/deep") + QString(1100, QLatin1Char('d'));
    struct Case
    {
        const char *label;
        std::shared_ptr<DQFile> node;
    } const cases[] = {
        {"ascii", DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QStringLiteral("a.txt"), 1, 1)},
        {"long name", DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), longName, 1, 1)},
        {"latin-1 name",
         DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QStringLiteral("caf\u00e9"), 1, 1)},
        {"latin-1 folder",
         DQFile::createInFolder(DQFolderPath(QStringLiteral("/f\u00e4cher")), QStringLiteral("a"), 1, 1)},
        {"utf-16 name",
         DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QStringLiteral("\u65e5\u672c.pdf"), 1, 1)},
        {"undecodable", DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")),
                                               QString(QChar(0xDC80)) + QStringLiteral("x"), 1, 1)},
        {"root", DQFile::createInFolder(DQFolderPath(QStringLiteral("/")), QStringLiteral("top"), 1, 1)},
        {"empty name", DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QLatin1String(""), 1, 1)},
        {"path too long", DQFile::createInFolder(DQFolderPath(deepFolder), QStringLiteral("leaf"), 1, 1)},
        {"path just fits",
         DQFile::createInFolder(DQFolderPath(QStringLiteral("/d")), QString(1020, QLatin1Char('x')), 1, 1)},
        {"path one too long",
         DQFile::createInFolder(DQFolderPath(QStringLiteral("/d")), QString(1021, QLatin1Char('x')), 1, 1)},
        {"whole path", DQFile::create(QStringLiteral("/data/sub/whole.jpg"), QString(), 1)},
        {"whole path, utf-16", DQFile::create(QStringLiteral("/data/\u65e5/b"), QString(), 1)},
        {"folder", DQFolder::create(QStringLiteral("/data/sub"), QString(), 0)},
        {"renamed", DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QStringLiteral("old"), 1, 1)},
    };
    cases[std::size(cases) - 1].node->setPath(QStringLiteral("/elsewhere/new name"));
    for (const Case &c : cases) {
        DQNode::NativeBytes name;
        DQNode::NativeBytes path;
        c.node->nativeName(name);
        c.node->nativePath(path);
        EXPECT_EQ(QByteArray(name.bytes()), DQPath::toNative(c.node->fileName())) << c.label;
        EXPECT_EQ(QByteArray(path.bytes()), DQPath::toNative(c.node->path())) << c.label;
        // Filled again, the object answers the new text, whichever buffer held the old.
        c.node->nativeName(path);
        EXPECT_EQ(QByteArray(path.bytes()), DQPath::toNative(c.node->fileName())) << c.label;
    }
}

} // namespace
