/*
 * Checks what a file of the model answers about itself: type, title, dates, removal marks,
 * bookmark, display path and media-library record. Many tests ask whether an answer is made once
 * and kept or made afresh, and decide it by comparing the shared buffers of Qt values, because
 * equal content would not prove it. Concurrent tests release their threads together so that first
 * requests meet. The library tests share one manager, and on the main thread they must wait for
 * its background reads before an answer is final.
 */
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeType.h"
#include "engine/DQNodeTypeGenerator.h"
#include "engine/DQSelectionType.h"
#include "engine/DQiMediaManager.h"
#include "platform/DQPath.h"
#include "platform/DQTypeIdentifiers.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Records the notices an object sends, as "will:key" and "did:key", on the main thread.
class NoticeLog
{
public:
    void watch(DQObservable &object, const QString &key)
    {
        object.addObserver(key, &m_context, [this](DQChangePhase phase, const QString &changed) {
            // Files the key the object reports, not the one asked for, so a notice sent under the
            // wrong name shows up in the comparison.
            m_entries << (phase == DQChangePhase::WillChange ? QStringLiteral("will:") : QStringLiteral("did:")) +
                             changed;
        });
    }
    QStringList entries() const { return m_entries; }

private:
    QObject m_context;
    QStringList m_entries;
};

// Runs fn on several threads at once and answers what each got.
template<typename Result>
std::vector<Result> callConcurrently(int threads, const std::function<Result()> &fn)
{
    // Sized before any thread starts: each worker writes only its own element, so no lock is
    // needed. Result must be default-constructible, and bool would not do, because
    // std::vector<bool> packs neighbouring elements together.
    std::vector<Result> answers(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // i is captured by value because the loop goes on changing it. Everything else is captured
        // by reference, which holds because all workers are joined before the function returns.
        workers.emplace_back([&, i] {
            ++ready;
            // Spins until the last thread has arrived, so that the calls start as close together
            // as possible and can race for the first answer.
            while (ready.load() < threads) {
            }
            answers[i] = fn();
        });
    }
    // Joining also makes the workers' writes to answers visible to this thread.
    for (std::thread &worker : workers)
        worker.join();
    return answers;
}

TEST(DQFileTest, theTypeIdentifierIsMadeOnceForConcurrentFirstCalls)
{
    const auto file = DQFile::create(QStringLiteral("/data/photo.jpg"), QString(), 1);
    const std::vector<QString> answers = callConcurrently<QString>(8, [&] { return file->uti(); });
    EXPECT_EQ(answers.front(), DQTypeIdentifiers::preferredIdentifierForExtension(QStringLiteral("jpg")));
    // Equal addresses mean one shared buffer. Had two threads each made the text and kept their
    // own, the strings would be equal but the addresses would differ.
    for (const QString &answer : answers)
        EXPECT_EQ(answer.constData(), answers.front().constData()) << "each caller gets the one kept text";
    EXPECT_EQ(file->uti().constData(), answers.front().constData());
}

// setPath leaves an already known type alone, so the type seen after a change of path reveals
// whether the earlier answer had been kept.
TEST(DQFileTest, anUnknownTypeIsAskedForAgainOnEveryRequest)
{
    const auto file = DQFile::create(QStringLiteral("/data/blob.zzqqx"), QString(), 1);
    EXPECT_EQ(file->type(), DQNodeTypeUnknown);
    EXPECT_EQ(file->type(), DQNodeTypeUnknown);
    // Had the first answer been kept, the file would stay unknown.
    file->setPath(QStringLiteral("/data/blob.jpg"));
    EXPECT_EQ(file->type(), DQNodeTypePicture);

    // A known type is kept.
    file->setPath(QStringLiteral("/data/blob.zzqqx"));
    EXPECT_EQ(file->type(), DQNodeTypePicture);
}

// One call of a removal setter: the mark is first put to initial, then set to value while notices
// are recorded, and expected lists those notices in order.
struct MarkCase
{
    const char *name;
    bool needToRemoveSetter; // false: setWasRemoved
    bool initial;
    bool value;
    QStringList expected;
};

// The two setters differ on purpose in these cases: needToRemove announces only a real change,
// while wasRemoved announces every call. Setting true over true therefore gives no entries for the
// first and a will/did pair for the second.
TEST(DQFileTest, removalMarksAnnounceAsTheirContractsSay)
{
    const MarkCase cases[] = {
        {"needToRemove unchanged", true, false, false, {}},
        {"needToRemove set", true, false, true, {"will:needToRemove", "did:needToRemove"}},
        {"needToRemove cleared", true, true, false, {"will:needToRemove", "did:needToRemove"}},
        {"needToRemove set again", true, true, true, {}},
        {"wasRemoved unchanged", false, false, false, {"will:wasRemoved", "did:wasRemoved"}},
        {"wasRemoved set", false, false, true, {"will:wasRemoved", "did:wasRemoved"}},
        {"wasRemoved set again", false, true, true, {"will:wasRemoved", "did:wasRemoved"}},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
        // Done before the log is attached, so notices from setting the starting value do not reach
        // the expected list.
        if (c.needToRemoveSetter)
            file->setNeedToRemove(c.initial);
        else
            file->setWasRemoved(c.initial);
        NoticeLog log;
        log.watch(*file, QStringLiteral("needToRemove"));
        // Both keys are watched in every case, so a setter that announced the other mark would
        // fail.
        log.watch(*file, QStringLiteral("wasRemoved"));
        if (c.needToRemoveSetter) {
            file->setNeedToRemove(c.value);
            EXPECT_EQ(file->needToRemove(), c.value);
        } else {
            file->setWasRemoved(c.value);
            EXPECT_EQ(file->wasRemoved(), c.value);
        }
        // Compares order as well as content: the will entry has to come before the did entry.
        EXPECT_EQ(log.entries(), c.expected);
    }
}

TEST(DQFileTest, eachSelectionTypeHasItsText)
{
    const std::pair<int, const char *> cases[] = {
        {DQSelectionTypeNone, "none"},
        {DQSelectionTypeManual, "manual"},
        {DQSelectionTypeWeak, "weak"},
        {DQSelectionTypeStrong, "strong"},
        {DQSelectionTypeAuto, "automatic"},
        {7, "unknown"},
        {-1, "unknown"},
    };
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    EXPECT_EQ(file->selectionType(), DQSelectionTypeNone);
    for (const auto &[type, text] : cases) {
        // Values outside the known types, such as 7 and -1, are stored and read back unchanged;
        // only their text falls back to "unknown".
        file->setSelectionType(type);
        EXPECT_EQ(file->selectionType(), type);
        EXPECT_EQ(file->stringSelectionType(), QString::fromLatin1(text)) << type;
    }
}

TEST(DQFileTest, datesComeFromTheStatusTimesInUtc)
{
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    // 86400 seconds are exactly one day, so the date must be midnight on 2 January 1970.
    file->setStatMTime(86400);
    // creationDate is taken from the status change time set here, not from a separate time of
    // birth.
    file->setStatCTime(1700000000);
    EXPECT_EQ(file->modifiedDate(), QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(file->creationDate().toSecsSinceEpoch(), 1700000000);
    // Comparing dates or seconds compares instants and would pass in any time zone, so the UTC
    // setting needs a check of its own.
    EXPECT_EQ(file->creationDate().timeSpec(), Qt::UTC);
    EXPECT_EQ(file->pathURL(), QUrl::fromLocalFile(QStringLiteral("/data/a")));
}

TEST(DQFileTest, titlesDropTheExtensionButNeverALeadingDot)
{
    // Only the last extension goes, as archive.tar.gz gives archive.tar. In .bashrc the dot begins
    // the name and does not start an extension.
    const std::pair<const char *, const char *> cases[] = {
        {"/data/report.final.pdf", "report.final"},
        {"/data/.bashrc", ".bashrc"},
        {"/data/noext", "noext"},
        {"/data/archive.tar.gz", "archive.tar"},
    };
    for (const auto &[path, title] : cases)
        EXPECT_EQ(DQFile::create(QString::fromUtf8(path), QString(), 1)->title(), QString::fromUtf8(title)) << path;
}

// A walked file reads its type and title from its own name when that is Latin-1 text; whatever the
// name, both are what the name's path functions answer, and a renamed file answers for its new path.
TEST(DQFileTest, aWalkedFilesTypeAndTitleAreThoseOfItsName)
{
    // Covers both sides of the Latin-1 border, upper-case extensions, leading, doubled and
    // trailing dots, a lone surrogate that is not valid text, and an empty name.
    const QString names[] = {
        QStringLiteral("photo.jpg"),
        QStringLiteral("PHOTO.JPG"),
        QStringLiteral("song.MP3"),
        QStringLiteral("archive.tar.gz"),
        QStringLiteral("noext"),
        QStringLiteral(".bashrc"),
        QStringLiteral(".hidden.pdf"),
        QStringLiteral("..x"),
        QStringLiteral("trailing."),
        QStringLiteral("a..mov"),
        QStringLiteral("a name longer than fifteen characters.png"),
        QStringLiteral("caf\u00e9.txt"),
        QStringLiteral("\u00e9t\u00e9.\u00e9xt"),
        QStringLiteral("\u65e5\u672c.pdf"),
        QStringLiteral("clip.\u65e5"),
        QString(QChar(0xDC80)) + QStringLiteral(".mp3"),
        QStringLiteral("blob.zzqqx"),
        QLatin1String(""),
    };
    const DQFolderPath folder(QStringLiteral("/data"));
    const DQNodeTypeGenerator &generator = DQNodeTypeGenerator::sharedGenerator();
    for (const QString &name : names) {
        const auto walked = DQFile::createInFolder(folder, name, 1, 1);
        // The expected values come from the general name functions rather than from literals, so
        // the test pins that the two ways agree, whatever the answer for a given name is.
        EXPECT_EQ(walked->type(), generator.nodeTypeOfFile(name)) << name.toStdString();
        EXPECT_EQ(walked->title(), DQPath::deletingPathExtension(name)) << name.toStdString();

        // A second file is needed because walked has already been asked for its type, and a known
        // type would survive the change of path.
        const auto renamed = DQFile::createInFolder(folder, name, 1, 1);
        renamed->setPath(QStringLiteral("/data/moved/") + name + QStringLiteral(".mkv"));
        EXPECT_EQ(renamed->type(), generator.nodeTypeOfFile(renamed->path())) << name.toStdString();
        // mid(12) cuts off "/data/moved/", which is 12 characters long. For photo.jpg the path
        // ends in photo.jpg.mkv, and the title left is photo.jpg.
        EXPECT_EQ(renamed->title(), DQPath::deletingPathExtension(renamed->path()).mid(12)) << name.toStdString();
    }
}

TEST(DQFileTest, bookmarkDataHoldsThePathAndIdentityAndIsMadeOnce)
{
    const QString path = QStringLiteral("/data/Grüße.txt");
    const auto file = DQFile::create(path, QString(), 1);
    // The identity goes into the bookmark, so it must be set before the first request, whose
    // result is kept.
    file->setFileIdentity({0x0102030405060708ull, 99});

    const QByteArray data = file->getBookMarkData();
    // Layout: 4 bytes of tag, 1 byte holding 1, two 8-byte numbers, then the path, so the path
    // starts at 21. Here it has 15 characters but 17 bytes in UTF-8, 38 bytes in all. ASSERT,
    // because the reads below use fixed offsets.
    ASSERT_EQ(data.size(), 4 + 1 + 8 + 8 + path.toUtf8().size());
    EXPECT_EQ(data.left(4), QByteArrayLiteral("DQBM"));
    EXPECT_EQ(data.at(4), 1);
    // Eight different bytes make a wrong byte order visible, which a small number repeated on both
    // ends would not.
    EXPECT_EQ(qFromBigEndian<quint64>(data.constData() + 5), 0x0102030405060708ull);
    EXPECT_EQ(qFromBigEndian<quint64>(data.constData() + 13), 99u);
    EXPECT_EQ(QString::fromUtf8(data.mid(21)), path);

    // Kept: a later move of the file in the model does not change what was recorded.
    file->setPath(QStringLiteral("/elsewhere/x"));
    EXPECT_EQ(file->getBookMarkData(), data);

    // A name that is not UTF-8 is recorded as its own bytes.
    const auto latin1 = DQFile::create(DQPath::fromNative(QByteArray("/data/caf\xE9.txt")), QString(), 1);
    // The single byte E9 is expected back, not the two bytes that UTF-8 would use for the same
    // letter.
    EXPECT_EQ(latin1->getBookMarkData().mid(21), QByteArray("/data/caf\xE9.txt"));

    // A path that cannot be found again gives none, and none is kept.
    const auto relative = DQFile::create(QStringLiteral("relative/x"), QString(), 1);
    // Since this empty answer is not kept, the request after setPath can still produce a bookmark.
    EXPECT_TRUE(relative->getBookMarkData().isEmpty());
    relative->setPath(QStringLiteral("/absolute/x"));
    EXPECT_FALSE(relative->getBookMarkData().isEmpty());
}

TEST(DQFileTest, aGroupMemberMovedBeforeAnyoneAskedKeepsTheBookmarkOfWhereTheWalkFoundIt)
{
    const auto member = DQFile::create(QStringLiteral("/data/a.txt"), QString(), 1);
    const auto loose = DQFile::create(QStringLiteral("/data/b.txt"), QString(), 1);
    // Membership is the only difference between the two files. Both are moved before anyone asks,
    // yet only the member still answers with its first path.
    const auto group = DQGroup::create(member);

    member->setPath(QStringLiteral("/elsewhere/a.txt"));
    loose->setPath(QStringLiteral("/elsewhere/b.txt"));
    EXPECT_EQ(DQPath::fromNative(member->getBookMarkData().mid(21)), QStringLiteral("/data/a.txt"));
    // A file outside any group records where it is when first asked.
    EXPECT_EQ(DQPath::fromNative(loose->getBookMarkData().mid(21)), QStringLiteral("/elsewhere/b.txt"));
}

TEST(DQFileTest, linksToTheTreeAreWeakUpAndStrongToTheTypedFolder)
{
    auto folder = DQFolder::create(QStringLiteral("/data"), QString(), 0);
    auto typed = DQFolder::create(QStringLiteral("/Applications/X.app"), QString(), 0);
    const auto file = DQFile::create(QStringLiteral("/data/a"), QString(), 1);
    folder->addChildFile(file);
    file->setRootFolder(typed);
    // Watches the typed folder without keeping it alive, so after typed.reset() only the file's
    // own link can hold it.
    std::weak_ptr<DQFolder> typedWatch = typed;
    folder.reset();
    typed.reset();
    // The local pointer was the folder's last owner. The folder holds its files, so a strong link
    // back from the file would form a cycle and neither would be freed.
    EXPECT_FALSE(file->parentFolder());
    EXPECT_FALSE(typedWatch.expired()); // kept alive by the file
    EXPECT_FALSE(file->parentGroup());
}

TEST(DQFileTest, concurrentFirstRequestsForTheDisplayPathAllGetTheOneKeptList)
{
    const auto a = DQFile::create(QStringLiteral("/data/A/x"), QString(), 1);
    const auto b = DQFile::create(QStringLiteral("/data/B/x"), QString(), 1);
    // Two members with the same name in the different folders A and B, so that the display path is
    // asked for within a real group.
    const std::shared_ptr<DQGroup> group = DQGroup::create(a);
    group->addFile(b);

    const std::vector<QList<DQPathComponent>> lists =
        callConcurrently<QList<DQPathComponent>>(8, [&] { return a->pathComponents(); });
    // Must come first: front() and the index size() - 2 below need elements, and two empty lists
    // could pass as shared without anything having been kept.
    ASSERT_FALSE(lists.front().isEmpty());
    for (const QList<DQPathComponent> &list : lists)
        EXPECT_TRUE(list.isSharedWith(lists.front()));
    EXPECT_FALSE(a->pathComponentsCorrupted());
    EXPECT_TRUE(a->displayElements().isSharedWith(lists.front()));
    // The list ends with the file itself, so the element before the last is its folder.
    EXPECT_EQ(a->parentFolderPathComponent(), lists.front().at(lists.front().size() - 2));

    // The URLs are compared by value only; unlike the lists, they are not required to share one
    // buffer.
    const std::vector<QUrl> urls = callConcurrently<QUrl>(8, [&] { return a->relativePathURL(); });
    for (const QUrl &url : urls)
        EXPECT_EQ(url, urls.front());
    EXPECT_FALSE(urls.front().isEmpty());
}

TEST(DQFileTest, aDisplayPathBuiltFromRawComponentsIsBuiltAgainOnTheNextRequest)
{
    // A path the file manager cannot show makes the builder fall back to the raw components.
    const auto a = DQFile::create(QStringLiteral("data/A/x"), QString(), 1);
    const auto b = DQFile::create(QStringLiteral("data/B/x"), QString(), 1);
    const std::shared_ptr<DQGroup> group = DQGroup::create(a);
    group->addFile(b);

    // Holding on to this list keeps its buffer in use, so a newly built one cannot land at the
    // same address and pass for the old one.
    const QList<DQPathComponent> first = a->pathComponents();
    EXPECT_TRUE(a->pathComponentsCorrupted());
    EXPECT_FALSE(a->pathComponents().isSharedWith(first)) << "made anew";

    // With an absolute path the list comes out sound, and from then on the same one is handed out.
    a->setPath(QStringLiteral("/data/A/x"));
    const QList<DQPathComponent> sound = a->pathComponents();
    EXPECT_FALSE(a->pathComponentsCorrupted());
    EXPECT_TRUE(a->pathComponents().isSharedWith(sound)) << "kept once sound";
}

// --- media-library records ---

class DQFileInfoTest : public ::testing::Test
{
protected:
    // The manager is one instance for the whole process, so libraries read in one test could
    // otherwise be met by the next. Rescanning on both sides keeps the tests independent of their
    // order.
    void SetUp() override { DQiMediaManager::sharedInstance().rescan(); }
    void TearDown() override { DQiMediaManager::sharedInstance().rescan(); }

    // A music library XML file listing the tracks, name -> path.
    static QByteArray musicLibrary(const QList<std::pair<QString, QString>> &tracks)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>Tracks</key><dict>";
        int id = 1;
        for (const auto &[name, path] : tracks) {
            // Names go in without XML escaping, so they must not contain characters such as & or
            // <. Paths are written as percent-encoded file URLs.
            xml += "<key>" + QByteArray::number(id++) + "</key><dict><key>Name</key><string>" + name.toUtf8() +
                   "</string><key>Location</key><string>" + QUrl::fromLocalFile(path).toEncoded() + "</string></dict>";
        }
        return xml + "</dict></dict></plist>\n";
    }

    // A file in a music library folder, linked the way the walk links it.
    static std::shared_ptr<DQFile> trackInLibrary(const QString &libraryPath, const QString &trackPath)
    {
        const auto library = DQFolder::create(libraryPath, QString(), 0);
        library->setType(DQNodeTypeITunesLibrary);
        const auto file = DQFile::create(trackPath, QString(), 1);
        library->addChildFile(file);
        // The local library pointer ends here, so whatever info() needs of the library has to be
        // reachable from the file alone.
        return file;
    }

    // The main thread never reads a library itself. Until the background reads of every library
    // file the record may come from are done it gets an empty record, or the older file's record
    // while the current file may still override it; neither is kept. Asked after that, the answer
    // is final.
    static QVariantMap finalInfo(const DQFile &file, const QStringList &libraryFiles)
    {
        const DQiMediaManager &manager = DQiMediaManager::sharedInstance();
        EXPECT_TRUE(dqtest::spinUntil([&] {
            (void)file.info(); // starts the reads the record needs
            // A listed library file that is not on disk has to count as loaded too, since callers
            // pass both names even when only one was written. If the wait fails, the test is
            // marked failed and goes on.
            return std::all_of(libraryFiles.begin(), libraryFiles.end(),
                               [&manager](const QString &xml) { return manager.isLibraryLoaded(xml); });
        }));
        // Asked once more, because the last call inside the wait was made before the final load
        // was seen.
        return file.info();
    }

    // The order matters to callers: index 0 is the current file and index 1 the older one.
    static QStringList musicLibraryFiles(const dqtest::TempTree &tree, const QString &library)
    {
        return {tree.filePath(library + QStringLiteral("/iTunes Library.xml")),
                tree.filePath(library + QStringLiteral("/iTunes Music Library.xml"))};
    }
};

TEST_F(DQFileInfoTest, aFileOutsideAnyLibraryHasAnEmptyRecordForGood)
{
    dqtest::TempTree tree;
    const QString track = tree.filePath(QStringLiteral("Lib/song.mp3"));
    // The library on disk does list the track. The record is empty only because the file has no
    // link to a library folder.
    tree.write(QStringLiteral("Lib/iTunes Library.xml"), musicLibrary({{QStringLiteral("Song"), track}}));
    const auto file = DQFile::create(track, QString(), 1);
    EXPECT_TRUE(file->info().isEmpty());

    // The record was kept: lying in a library later changes nothing.
    const auto library = DQFolder::create(tree.filePath(QStringLiteral("Lib")), QString(), 0);
    library->setType(DQNodeTypeITunesLibrary);
    file->setRootFolder(library);
    // Leaves time for a background read to finish, so a record that had not been kept would have a
    // chance to fill in.
    dqtest::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(file->info().isEmpty());
}

struct MusicCase
{
    const char *name;
    bool inCurrent; // listed in "iTunes Library.xml"
    bool inOlder;   // listed in "iTunes Music Library.xml"
    const char *expectedName;
};

TEST_F(DQFileInfoTest, aMusicTrackIsLookedUpInTheCurrentLibraryFileThenInTheOlderOne)
{
    const MusicCase cases[] = {
        {"current only", true, false, "Current"},
        {"older only", false, true, "Older"},
        {"both", true, true, "Current"},
    };
    for (const MusicCase &c : cases) {
        SCOPED_TRACE(c.name);
        dqtest::TempTree tree;
        const QString track = tree.filePath(QStringLiteral("Lib/Music/song.mp3"));
        const QString other = tree.filePath(QStringLiteral("Lib/Music/other.mp3"));
        // Both library files exist in every case. The one not meant to match lists other.mp3, so
        // the lookup fails on the track and not on a missing file.
        tree.write(QStringLiteral("Lib/iTunes Library.xml"),
                   musicLibrary({{QStringLiteral("Current"), c.inCurrent ? track : other}}));
        tree.write(QStringLiteral("Lib/iTunes Music Library.xml"),
                   musicLibrary({{QStringLiteral("Older"), c.inOlder ? track : other}}));
        const auto file = trackInLibrary(tree.filePath(QStringLiteral("Lib")), track);

        const QVariantMap record = finalInfo(*file, musicLibraryFiles(tree, QStringLiteral("Lib")));
        EXPECT_EQ(record.value(QStringLiteral("TrackName")).toString(), QString::fromLatin1(c.expectedName));
        EXPECT_EQ(record.value(QStringLiteral("TrackPath")).toString(), track);
        EXPECT_TRUE(file->info().isSharedWith(record)) << "kept once found";
    }
}

TEST_F(DQFileInfoTest, anAnswerGivenWhileTheLibraryIsStillReadIsNotKept)
{
    dqtest::TempTree tree;
    const QString track = tree.filePath(QStringLiteral("Lib/song.mp3"));
    // Only the older library file is written, so the track can be found only after the current one
    // has turned out to be absent.
    tree.write(QStringLiteral("Lib/iTunes Music Library.xml"), musicLibrary({{QStringLiteral("Song"), track}}));
    const auto file = trackInLibrary(tree.filePath(QStringLiteral("Lib")), track);

    // On the main thread the first request finds the library unread and starts reading it.
    EXPECT_TRUE(file->info().isEmpty());
    const QVariantMap record = finalInfo(*file, musicLibraryFiles(tree, QStringLiteral("Lib")));
    EXPECT_EQ(record.value(QStringLiteral("TrackName")).toString(), QStringLiteral("Song"));
}

TEST_F(DQFileInfoTest, theOlderFilesRecordIsNotKeptWhileTheCurrentFileIsStillUnread)
{
    dqtest::TempTree tree;
    const QString track = tree.filePath(QStringLiteral("Lib/song.mp3"));
    tree.write(QStringLiteral("Lib/iTunes Library.xml"), musicLibrary({{QStringLiteral("Current"), track}}));
    tree.write(QStringLiteral("Lib/iTunes Music Library.xml"), musicLibrary({{QStringLiteral("Older"), track}}));
    const QStringList libraryFiles = musicLibraryFiles(tree, QStringLiteral("Lib"));
    const auto file = trackInLibrary(tree.filePath(QStringLiteral("Lib")), track);

    // Only the older file has been read (off the main thread, which reads before answering).
    std::thread([&] { DQiMediaManager::sharedInstance().iTunesTrackInfoAtPath(track, libraryFiles.at(1)); }).join();
    // The older record is handed out for the time being. Had it been kept, the next line would
    // still get Older instead of Current.
    EXPECT_EQ(file->info().value(QStringLiteral("TrackName")).toString(), QStringLiteral("Older"));
    EXPECT_EQ(finalInfo(*file, libraryFiles).value(QStringLiteral("TrackName")).toString(), QStringLiteral("Current"));
}

TEST_F(DQFileInfoTest, aTrackMissingFromBothLibraryFilesKeepsAnEmptyRecord)
{
    dqtest::TempTree tree;
    const QString track = tree.filePath(QStringLiteral("Lib/song.mp3"));
    // The current file exists but lists no tracks, and the older one is not there at all, so both
    // ways of missing a track are covered.
    tree.write(QStringLiteral("Lib/iTunes Library.xml"), musicLibrary({}));
    const auto file = trackInLibrary(tree.filePath(QStringLiteral("Lib")), track);
    DQiMediaManager &manager = DQiMediaManager::sharedInstance();
    const QString current = tree.filePath(QStringLiteral("Lib/iTunes Library.xml"));
    const QString older = tree.filePath(QStringLiteral("Lib/iTunes Music Library.xml"));

    // This request starts the background reads. Its empty answer is provisional, unlike the
    // equally empty one after the wait, which is final.
    EXPECT_TRUE(file->info().isEmpty());
    ASSERT_TRUE(dqtest::spinUntil([&] { return manager.isLibraryLoaded(current) && manager.isLibraryLoaded(older); }));
    EXPECT_TRUE(file->info().isEmpty());

    // Now final and kept: a library file appearing later is not consulted for this file.
    tree.write(QStringLiteral("Lib/iTunes Music Library.xml"), musicLibrary({{QStringLiteral("Song"), track}}));
    // Makes the manager look at the disk afresh, so an empty answer afterwards can only come from
    // the record kept in the file.
    manager.rescan();
    dqtest::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(file->info().isEmpty());
}

TEST_F(DQFileInfoTest, aPhotoGetsItsEventFromTheLibrarysAlbumData)
{
    const auto library =
        DQFolder::create(dqtest::fixturePath(QStringLiteral("engine/fixtures/libraries/iPhoto Library")), QString(), 0);
    library->setType(DQNodeTypeIPhotoLibrary);
    // The photo need not exist on this machine: its path only has to match the one recorded in the
    // album data.
    const QString photo = QStringLiteral("/Users/anna/Pictures/iPhoto Library/Masters/2012/06/IMG_0001.jpg");
    const auto file = DQFile::create(photo, QString(), 1);
    library->addChildFile(file);

    const QVariantMap record = finalInfo(*file, {library->path() + QStringLiteral("/AlbumData.xml")});
    EXPECT_EQ(record.value(QStringLiteral("PhotoPath")).toString(), photo);
    // Only the presence of the event name is checked, not its text.
    EXPECT_TRUE(record.contains(QStringLiteral("EventName")));
}

TEST_F(DQFileInfoTest, concurrentFirstRequestsAllGetTheOneKeptRecord)
{
    dqtest::TempTree tree;
    const QString track = tree.filePath(QStringLiteral("Lib/song.mp3"));
    tree.write(QStringLiteral("Lib/iTunes Library.xml"), musicLibrary({{QStringLiteral("Song"), track}}));
    const auto file = trackInLibrary(tree.filePath(QStringLiteral("Lib")), track);

    // Off the main thread a request reads the library itself, so every answer is final.
    const std::vector<QVariantMap> answers = callConcurrently<QVariantMap>(8, [&] { return file->info(); });
    // Rules out empty maps first, because those can share Qt's common empty data and would pass
    // the sharing check without any kept record.
    ASSERT_FALSE(answers.front().isEmpty());
    for (const QVariantMap &answer : answers)
        EXPECT_TRUE(answer.isSharedWith(answers.front()));
    // Asked on the main thread this time, which gets the same kept record without waiting for a
    // read.
    EXPECT_TRUE(file->info().isSharedWith(answers.front()));
}

} // namespace
