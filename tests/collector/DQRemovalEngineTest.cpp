/*
 * Runs the removal engine on real files and compares what is left on disk with what the engine
 * reported to its host, its log and the analytics. A test writes identical copies, scans them into
 * the store, marks some members and then starts the engine; marking needs the scan, because it
 * works on the scanned file objects. Changes made between the scan and the run show when the
 * engine refuses a file. The recording host keeps the sequence of calls as short text lines, so
 * the order of events is checked along with the outcome. The last tests start the engine directly
 * to observe it during a run, or to drop it in the middle of one.
 */
#include "collector/DQRemovalTestSupport.h"
#include "collector/DQRemovedPhotos.h"
#include "engine/DQNodeType.h"
#include "engine/services/BRAnalyticsParameterKey.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace dqremovaltest;

class RemovalEngineTest : public RemovalTest
{
protected:
    // One group of `count` copies "g/<i>/x.dat"; the first `marked` are marked.
    void scanGroup(int count, int marked, qsizetype size = 3000)
    {
        // The writer takes paths that include "root/", while member() and copy() leave it out.
        QStringList copies;
        for (int i = 1; i <= count; ++i)
            copies.append(QStringLiteral("root/g/%1/x.dat").arg(i));
        m_writer.copies(copies, size);
        // A fatal failure inside a helper returns from the helper alone, so the callers wrap
        // scanGroup in the same macro to stop the test as well.
        ASSERT_NO_FATAL_FAILURE(scan());
        for (int i = 1; i <= marked; ++i)
            mark(member(QStringLiteral("g/%1/x.dat").arg(i)));
    }
    QString copy(int i) const { return QStringLiteral("g/%1/x.dat").arg(i); }
};

TEST_F(RemovalEngineTest, RemovesTheMarkedCopiesToTheTrashAndKeepsTheRest)
{
    // Must outlive the run, because the trashed paths are read from it afterwards.
    const PrivateTrash trash;
    setMoveToTrash(true);
    ASSERT_NO_FATAL_FAILURE(scanGroup(3, 2));
    // Created after the scan and right before the run, since exactly five events are expected
    // below.
    const AnalyticsRecorder analytics;
    // The reported total is made of sizes on disk, which can differ from the content length of
    // 3000 that the log prints for a single file.
    const quint64 bytes = member(copy(1))->sizeOnDisk() + member(copy(2))->sizeOnDisk();

    ASSERT_NO_FATAL_FAILURE(runToEnd());

    // With two marked files each removal makes its own step, and "end" comes after "finish".
    EXPECT_EQ(m_host.lines, (QStringList{"start 100 0.2", "removed", "step", "removed", "step", "finish", "end"}));
    EXPECT_EQ(m_host.end->removedCount, 2u);
    EXPECT_EQ(m_host.end->removedSize, bytes);
    EXPECT_TRUE(m_host.end->complete);
    EXPECT_FALSE(m_host.end->stopped);
    EXPECT_FALSE(exists(copy(1)) || exists(copy(2)));
    EXPECT_TRUE(exists(copy(3)));
    EXPECT_EQ(trash.trashedPaths(), (QStringList{path(copy(1)), path(copy(2))}));
    EXPECT_EQ(member(copy(1))->parentGroup()->removedFilesCount(), 2u);
    EXPECT_EQ(m_engine->errorFilesCount(), 0);
    EXPECT_FALSE(m_engine->cleanStartDate().isValid());

    const QStringList log = logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("Removing started. Files count = 2 Size to Clean = %1").arg(bytes)));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Successfully removed file to Trash %1 size = 3000 type = none").arg(path(copy(1)))));

    // Flattens an event to category|action|label|value; an event without a label shows as two bars
    // in a row.
    QStringList events;
    for (const QVariantMap &event : analytics.events())
        events.append(QStringList{
            event.value(BRAnalyticsEventCategory).toString(), event.value(BRAnalyticsEventAction).toString(),
            event.value(BRAnalyticsEventLabel).toString(), event.value(BRAnalyticsEventValue).toString()}
                          .join('|'));
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events.at(0), "Cleanup|Cleanup Started||1");
    EXPECT_EQ(events.at(1), "Cleanup|Cleanup Completed||1");
    EXPECT_EQ(events.at(2), "Cleanup|Cleanup Completed / Total Deleted Size|0 MB|0");
    // The elapsed time depends on the machine, so anything from 0 to 9 seconds passes.
    EXPECT_TRUE(QRegularExpression("^Cleanup\\|Cleanup Completed / Time Elapsed\\|0:00:0\\d\\|1$")
                    .match(events.at(3))
                    .hasMatch())
        << qPrintable(events.at(3));
    EXPECT_EQ(events.at(4), "Cleanup|Cleanup Completed / Total Deleted Items|2 Duplicates|2");
}

// Pairs a number of marked files with the number of progress steps their removal should cause.
struct ProgressCase
{
    int files;
    int steps;
};

class RemovalProgressTest : public RemovalEngineTest, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(RemovalProgressTest, StepsComeEveryTwentiethOfTheMarkedFiles)
{
    // One unmarked copy stays; unmarked files count for nothing.
    ASSERT_NO_FATAL_FAILURE(scanGroup(GetParam().files + 1, GetParam().files, 700));
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_EQ(m_host.count("step"), GetParam().steps);
    EXPECT_EQ(m_host.count("removed"), GetParam().files);
    EXPECT_EQ(m_host.end->removedCount, quint64(GetParam().files));
    EXPECT_TRUE(m_host.end->complete);
}

// Below twenty files a step follows each file, so 19 files give 19 steps. From there the number
// stays at 20: one step for every 2 files out of 40, and one for every 5 out of 100.
INSTANTIATE_TEST_SUITE_P(Cases, RemovalProgressTest,
                         ::testing::Values(ProgressCase{19, 19}, ProgressCase{40, 20}, ProgressCase{100, 20}),
                         [](const auto &info) { return std::to_string(info.param.files); });

TEST_F(RemovalEngineTest, StopBetweenFilesThenASecondRunTakesTheRest)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(4, 3));
    const AnalyticsRecorder analytics;
    // A progress step holds the loop until the screen has done it: a stop there is taken before the
    // next file.
    m_host.onStep = [this] {
        m_engine->stop();
        m_host.onStep = nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    // A stopped run goes straight to "end" without a "finish".
    EXPECT_EQ(m_host.lines, (QStringList{"start 100 0.2", "removed", "step", "end"}));
    EXPECT_TRUE(m_host.end->stopped);
    EXPECT_FALSE(m_host.end->complete);
    // value(1) yields an empty map if the second event is missing, so the comparison fails without
    // an access out of range.
    EXPECT_EQ(analytics.events().value(1).value(BRAnalyticsEventAction).toString(), "Cleanup Interrupted");
    EXPECT_FALSE(exists(copy(1)));
    EXPECT_TRUE(exists(copy(2)) && exists(copy(3)));

    // Only the lines are cleared. The removed paths go on collecting over both runs and end up
    // with three entries, while removedCount belongs to the second run alone and is 2.
    m_host.lines.clear();
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_EQ(m_host.removedPaths, (QStringList{path(copy(1)), path(copy(2)), path(copy(3))}));
    EXPECT_EQ(m_host.end->removedCount, 2u);
    EXPECT_FALSE(m_host.end->stopped);
    // Complete counts the first run's removal too.
    EXPECT_TRUE(m_host.end->complete);
    EXPECT_TRUE(exists(copy(4)));
}

TEST_F(RemovalEngineTest, QuittingEndsTheRunAfterTheFileInHand)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(4, 3));
    m_host.onStep = [this] {
        DQMainThread::beginQuitting();
        m_host.onStep = nullptr;
    };
    // Clears an earlier result, so that the wait below can end only with this run.
    m_host.end.reset();
    m_engine->start();
    // The outcome is kept in a variable and asserted after the quitting state has been reset.
    // Asserting first could leave the test early with the process still marked as quitting, and
    // later tests would run in that state.
    const bool ended = dqtest::spinUntil([this] { return m_host.end.has_value(); }, 30s);
    DQMainThread::resetQuittingForTesting();
    ASSERT_TRUE(ended);
    EXPECT_EQ(m_host.removedPaths, QStringList{path(copy(1))});
    EXPECT_TRUE(m_host.end->stopped);
    EXPECT_TRUE(exists(copy(2)) && exists(copy(3)));
}

// What changed on disk between the scan and the removal, for a marked copy or for the one kept.
struct ChangeCase
{
    const char *name;
    bool changeKeptCopy;
    // A plain function pointer, not a std::function, because the test compares it with &deleteIt.
    void (*change)(const QString &path);
};

// Makes the file one byte longer, a change the size alone gives away.
void appendByte(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("!");
}

// Keeps the length and changes the first byte, so the size says nothing about the edit. The XOR
// with a nonzero value guarantees a different byte whatever was there.
void rewriteSameSize(const QString &path)
{
    QByteArray content = contentOf(path);
    content[0] = char(content[0] ^ 0x55);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Leaves the same bytes at the same path but in a newly created file. The engine is expected to
// refuse this too, so equal content is not enough to count as the scanned file.
void replaceBySameContent(const QString &path)
{
    const QByteArray content = contentOf(path);
    ASSERT_TRUE(QFile::remove(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void deleteIt(const QString &path)
{
    ASSERT_TRUE(QFile::remove(path));
}

class RemovalChangeTest : public RemovalEngineTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(RemovalChangeTest, ACopyIsRemovedOnlyWhileItAndItsKeptCopyAreAsScanned)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(2, 1));
    const std::shared_ptr<DQFile> marked = member(copy(1));
    // With two copies and the first one marked, copy 2 is the one to be kept.
    const QString changed = path(copy(GetParam().changeKeptCopy ? 2 : 1));
    // The marked copy is gone before the run in a single case: when it was itself the target of
    // deleteIt. In the other cases it must survive.
    const bool markedStillThere = !(!GetParam().changeKeptCopy && GetParam().change == &deleteIt);
    ASSERT_NO_FATAL_FAILURE(GetParam().change(changed));
    // Read after the change and before the run, so it shows whether the engine left the file as it
    // found it, edits included.
    const QByteArray before = contentOf(path(copy(1)));

    ASSERT_NO_FATAL_FAILURE(runToEnd());

    EXPECT_EQ(m_host.failedPaths, QStringList{marked->path()});
    EXPECT_EQ(QFile::exists(marked->path()), markedStillThere);
    EXPECT_EQ(contentOf(marked->path()), before);
    EXPECT_EQ(m_host.end->removedCount, 0u);
    EXPECT_FALSE(m_host.end->complete);
    EXPECT_EQ(m_engine->errorFilesCount(), 1);
    EXPECT_EQ(m_engine->failedSize(), marked->sizeOnDisk());
    // It stays in the results as a copy nobody asked to remove any more.
    EXPECT_FALSE(marked->wasRemoved());
    EXPECT_FALSE(marked->needToRemove());
    EXPECT_EQ(m_store->allFilesHashTable().value(marked->path()), marked);
    EXPECT_EQ(marked->parentGroup()->removedFilesCount(), 0u);
    // Exactly one line, so a failure is neither dropped from the log nor written twice.
    EXPECT_TRUE(
        logLines().filter(QStringLiteral("Failed to remove file %1 = Error Domain=").arg(marked->path())).size() == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovalChangeTest,
                         ::testing::Values(ChangeCase{"markedEdited", false, &appendByte},
                                           ChangeCase{"markedRewrittenSameSize", false, &rewriteSameSize},
                                           ChangeCase{"markedReplacedBySameContent", false, &replaceBySameContent},
                                           ChangeCase{"markedDeleted", false, &deleteIt},
                                           ChangeCase{"keptEdited", true, &appendByte},
                                           ChangeCase{"keptReplacedBySameContent", true, &replaceBySameContent},
                                           ChangeCase{"keptVanished", true, &deleteIt}),
                         [](const auto &info) { return std::string(info.param.name); });

class RemovalWithoutTrashTest : public RemovalEngineTest, public ::testing::WithParamInterface<bool>
{
};

// No Trash can be made: on a local volume the copy stays and is listed, on a network volume it is
// deleted instead.
TEST_P(RemovalWithoutTrashTest, AFailedTrashFailsLocallyAndDeletesElsewhere)
{
    const bool local = GetParam();
    const PrivateTrash trash(true);
    setMoveToTrash(true);
    // Answers for all paths alike, which lets one temporary folder stand for a local or a network
    // volume.
    m_environment.isLocal = [local](const QString &) { return local; };
    ASSERT_NO_FATAL_FAILURE(scanGroup(2, 1));
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_EQ(exists(copy(1)), local);
    EXPECT_EQ(m_host.failedPaths, local ? QStringList{path(copy(1))} : QStringList{});
    EXPECT_EQ(m_host.end->removedCount, local ? 0u : 1u);
    if (local) {
        // The log shows (null) where the failures of changed copies show an error domain.
        EXPECT_TRUE(logLines().contains(
            QStringLiteral("Failed to remove file %1 = (null) size = 3000 type = none").arg(path(copy(1)))));
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, RemovalWithoutTrashTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "local" : "network"); });

TEST_F(RemovalEngineTest, EveryMemberMarkedStillLeavesOneCopy)
{
    // With all three marked, the group has no unmarked copy that the first removal could rely on.
    ASSERT_NO_FATAL_FAILURE(scanGroup(3, 3));
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    // The first finds no copy that stays and is kept; it is then the copy the others leave behind.
    EXPECT_EQ(m_host.failedPaths, QStringList{path(copy(1))});
    EXPECT_EQ(m_host.removedPaths, (QStringList{path(copy(2)), path(copy(3))}));
    EXPECT_TRUE(exists(copy(1)));
    // The run counts as complete although one marked file failed, unlike a run in which a changed
    // copy was refused.
    EXPECT_TRUE(m_host.end->complete);
}

TEST_F(RemovalEngineTest, LibraryItemsGoThroughTheirApplications)
{
    m_writer.copies({"root/g/1/photo.jpg", "root/g/2/photo.jpg", "root/g/3/photo.jpg"}, 3000);
    m_writer.copies({"root/m/1/song.mp3", "root/m/2/song.mp3", "root/m/3/song.mp3"}, 4000);
    bool launchWorks = true;
    QStringList launches;
    m_environment.launcher = [&](const QString &identifier, bool) {
        launches.append(identifier);
        return launchWorks;
    };
    ASSERT_NO_FATAL_FAILURE(scan());
    // Puts the file under a root folder of a library type and marks it. The type of that folder
    // makes the engine go through the application; the file itself stays an ordinary file on disk.
    const auto inLibrary = [](const std::shared_ptr<DQFile> &file, int type) {
        auto library = DQFile::create(QStringLiteral("/Library"), QString(), 0);
        library->setType(type);
        file->setRootFolder(library);
        mark(file);
    };
    inLibrary(member("g/1/photo.jpg"), DQNodeTypeCurrentIPhotoLibrary);
    inLibrary(member("m/1/song.mp3"), DQNodeTypeCurrentITunesLibrary);
    inLibrary(member("m/2/song.mp3"), DQNodeTypeCurrentITunesLibrary);
    // Answers are used up in the order they are queued, so this one belongs to the song that is
    // removed first, m/1.
    m_scripts.answerNext(DQScriptHost::Answer{true, {}, {}}, "iTunes");   // the first song
    m_scripts.answerNext(RecordingScriptHost::failure(-10004), "iTunes"); // the second one

    ASSERT_NO_FATAL_FAILURE(runToEnd());

    // Which group is handled first is not fixed, so the lists are sorted before they are compared.
    launches.sort();
    // Two songs lead to a single launch of their application, so it is not launched again for the
    // second.
    EXPECT_EQ(launches, (QStringList{"com.apple.iphoto", "com.apple.itunes"}));
    QStringList notices = m_host.lines.filter(QRegularExpression("^(show|hide)"));
    // Each library's notice is shown and hidden around its first item, whichever group comes first.
    ASSERT_EQ(notices.size(), 4);
    // "show " and "hide " are both five characters long, so mid(5) leaves the library's name.
    // Equal names in the first two lines mean that one notice was closed before the other
    // library's opened.
    EXPECT_EQ(notices.at(0).mid(5), notices.at(1).mid(5));
    notices.sort();
    EXPECT_EQ(notices, (QStringList{"hide music", "hide photo", "show music", "show photo"}));
    // The photo stays on disk, in the photo library's trash.
    EXPECT_TRUE(exists("g/1/photo.jpg"));
    EXPECT_EQ(m_settings.defaults.stringArrayForKey(DQRemovedPhotos::Key), QStringList{path("g/1/photo.jpg")});
    // The track deleted from the library goes from disk; the one whose script failed stays.
    EXPECT_FALSE(exists("m/1/song.mp3"));
    EXPECT_TRUE(exists("m/2/song.mp3"));
    m_host.removedPaths.sort();
    // The photo is reported as removed although its file is still on disk, so removed paths do not
    // always mean deleted files.
    EXPECT_EQ(m_host.removedPaths, (QStringList{path("g/1/photo.jpg"), path("m/1/song.mp3")}));
    EXPECT_EQ(m_host.failedPaths, QStringList{path("m/2/song.mp3")});
    EXPECT_TRUE(m_engine->iPhotoWasLaunched());
    EXPECT_TRUE(m_engine->iTunesWasLaunched());
}

TEST_F(RemovalEngineTest, WithoutTheLibraryApplicationsTheirItemsFailAndStay)
{
    m_writer.copies({"root/g/1/photo.jpg", "root/g/2/photo.jpg"}, 3000);
    ASSERT_NO_FATAL_FAILURE(scan());
    // The launcher is left as the fixture set it up, and the launch is expected to fail.
    auto library = DQFile::create(QStringLiteral("/Library"), QString(), 0);
    library->setType(DQNodeTypeCurrentIPhotoLibrary);
    member("g/1/photo.jpg")->setRootFolder(library);
    mark(member("g/1/photo.jpg"));
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    EXPECT_EQ(m_host.failedPaths, QStringList{path("g/1/photo.jpg")});
    // The notice is hidden after a failed launch too, so it does not stay on the screen.
    EXPECT_EQ(m_host.lines.filter(QRegularExpression("^(show|hide)")), (QStringList{"show photo", "hide photo"}));
    EXPECT_TRUE(exists("g/1/photo.jpg"));
    EXPECT_FALSE(m_engine->iPhotoWasLaunched());
    EXPECT_TRUE(logLines().filter("com.orvane.Dupliqa.iPhotoLaunchError Code=100501").size() == 1);
}

TEST_F(RemovalEngineTest, NothingMarkedEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(2, 0));
    ASSERT_NO_FATAL_FAILURE(runToEnd());
    // An empty run still reports its start and finish, so a host can rely on the same frame of
    // calls. It is not complete, because nothing was removed.
    EXPECT_EQ(m_host.lines, (QStringList{"start 100 0.2", "finish", "end"}));
    EXPECT_EQ(m_host.end->removedCount, 0u);
    EXPECT_FALSE(m_host.end->complete);
}

TEST_F(RemovalEngineTest, WhenIdleAnswersAtOnceOrAfterTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(3, 2));
    int calls = 0;
    // The engine is idle, so the block runs inside this call and the count is already 1 on the
    // next line.
    m_engine->whenIdle([&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    m_engine->start();
    EXPECT_TRUE(m_engine->isRunning());
    // A second start during a run changes nothing.
    m_engine->start();
    // During a run the block is held back. The check inside it requires that the host has already
    // received the end by the time it is called.
    m_engine->whenIdle([&] {
        ++calls;
        EXPECT_TRUE(m_host.end.has_value());
    });
    // Still 1, because the run cannot report its end before this thread starts serving events in
    // spinUntil.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(dqtest::spinUntil([&calls] { return calls == 2; }));
    // A single "start" line shows that the second call did not begin or queue another run.
    EXPECT_EQ(m_host.count("start 100 0.2"), 1);
    EXPECT_EQ(m_host.end->removedCount, 2u);
}

TEST_F(RemovalEngineTest, DroppedWhileItsWorkerWaitsForTheMainThread)
{
    ASSERT_NO_FATAL_FAILURE(scanGroup(3, 2));
    bool heard = false;
    m_engine->start();
    m_engine->whenIdle([&heard] { heard = true; });
    // The worker now waits for its start on the main thread, which does not serve it: the engine
    // goes anyway, and the blocks it left behind find nobody.
    std::this_thread::sleep_for(50ms);
    m_engine.reset();
    // Destroying the engine does not call the waiting block directly. It is still delivered, but
    // only once the main thread serves events again.
    EXPECT_FALSE(heard);
    dqtest::spinFor(100ms);
    EXPECT_TRUE(heard);
    // Not even the start reached the host, since the engine was gone before the main thread could
    // deliver it.
    EXPECT_TRUE(m_host.lines.isEmpty());
    // At most the file in hand went; a copy stays whatever happened.
    EXPECT_TRUE(exists(copy(3)));
}

} // namespace
