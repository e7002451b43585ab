/*
 * Tests the manager that reads photo and music library files once, keeps them, and answers lookups
 * by path. A lookup off the main thread waits for the read; one on the main thread answers empty
 * and lets the read run in the background. The fixture's parse hook passes each read to a
 * recorder, which counts it and can hold it open, so a test can act at a moment when a read is
 * surely running. Rescanning drops the kept libraries, while removed photos and library times live
 * in the user defaults and outlast it.
 */
#include "engine/DQiMediaManager.h"

#include "DQLibraryTestSupport.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/DQiPhotoLibrary.h"
#include "engine/DQiTunesLibrary.h"
#include "support/NativeNames.h"

#include <QHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

using namespace dqlibrarytest;

namespace {

// Counts the reads per library path and can hold a read open until the test lets it go.
class ReadRecorder
{
public:
    // Runs on the thread that reads the library. The read is counted and announced before the
    // wait, so waitForReads() can return while this read is still held. When nothing is held the
    // wait ends at once. The condition is checked under the lock, so a release that comes first is
    // not lost.
    void onRead(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        ++m_reads[path];
        m_started.notify_all();
        m_released.wait(lock, [this] { return !m_holding; });
    }

    // Takes the lock because reads may be counted on other threads at the same time; this is why
    // the mutex is mutable. A path that was not read gives 0.
    int reads(const QString &path) const
    {
        std::lock_guard lock(m_mutex);
        return m_reads.value(path);
    }

    // Has to be called before the lookup that starts the read, since a read that has already
    // passed onRead() cannot be held any more.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        // Wakes every waiter, as reads of two libraries may be held at once. The lock is given up
        // first, so that the woken threads do not run straight into it.
        m_released.notify_all();
    }

    // Waits (off the event loop; no read needs the main thread) until `count` reads have begun.
    bool waitForReads(const QString &path, int count)
    {
        // The limit of ten seconds turns a read that does not start into a failed check instead of
        // a test that hangs.
        std::unique_lock lock(m_mutex);
        return m_started.wait_for(lock, std::chrono::seconds(10), [&] { return m_reads.value(path) >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_started;
    std::condition_variable m_released;
    QHash<QString, int> m_reads;
    bool m_holding = false;
};

class MediaManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is one instance for the whole process and keeps its libraries between tests,
        // so it is emptied before each test as well as after it. The hook is set after that and
        // before the first lookup, so that no read goes uncounted.
        resetLibraryState();
        manager().setParseHookForTesting([this](const QString &path) { m_recorder.onRead(path); });
        m_xml = writePhotoLibrary(m_tree, &m_folder);
        m_tunesXml = m_tree.write(QStringLiteral("iTunes/iTunes Library.xml"),
                                  readFile(fixture(QStringLiteral("iTunes/iTunes Library.xml"))));
    }

    void TearDown() override
    {
        // A test that failed early may have left a read waiting in the recorder. It must be let go
        // first, because the recorder is destroyed with the fixture and the waiting thread would
        // not end by itself.
        m_recorder.release();
        resetLibraryState();
    }

    static DQiMediaManager &manager() { return DQiMediaManager::sharedInstance(); }

    // Joins the two parts without adding a slash, so the folder is expected to end in one and the
    // relative path must not start with one.
    QString photo(const char *relative) const { return m_folder + QString::fromUtf8(relative); }

    // Off the main thread the lookup waits for the library to be read, so the result here is the
    // final answer and not the empty one given while a read is running.
    QVariantMap photoRecordOffMain(const QString &photoPath)
    {
        return offMainThread([&] { return manager().iPhotoLibraryEventOfPhotoAtPath(photoPath, m_xml); });
    }

    dqtest::TempTree m_tree;
    ReadRecorder m_recorder;
    QString m_folder;
    QString m_xml;
    QString m_tunesXml;
};

TEST_F(MediaManagerTest, lookupsOffTheMainThreadReadTheLibraryOnce)
{
    const QVariantMap first = photoRecordOffMain(photo("Masters/2012/06/IMG_0002.jpg"));
    EXPECT_EQ(first.value(DQMediaInfoRecord::EventName).toString(), QStringLiteral("Summer Trip"));
    const QVariantMap second = photoRecordOffMain(photo("Masters/2012/07/MVI_0004.mov"));
    EXPECT_TRUE(second.value(DQMediaInfoRecord::PhotoIsMovie).toBool());
    // A photo the library does not list gives an empty record. That is an answer from the kept
    // library and no reason to read the file again, as the count below shows.
    EXPECT_TRUE(photoRecordOffMain(photo("Masters/not-in-library.jpg")).isEmpty());

    EXPECT_EQ(m_recorder.reads(m_xml), 1);
    EXPECT_TRUE(manager().isLibraryLoaded(m_xml));
    EXPECT_EQ(manager().libsPaths(), QStringList{m_xml});
    ASSERT_TRUE(manager().iPhotoLibraryAtPath(m_xml));
    EXPECT_EQ(manager().iPhotoLibraryAtPath(m_xml)->photosArray().size(), 6);
    // The path was read as a photo library, so asking for a music library there gives nothing.
    EXPECT_FALSE(manager().iTunesLibraryAtPath(m_xml));
}

TEST_F(MediaManagerTest, mainThreadLookupAnswersEmptyAndReadsInTheBackground)
{
    // Held before the first lookup, because the background read could otherwise be over before the
    // checks on the unfinished state are made.
    m_recorder.hold();
    const QString path = photo("Masters/2012/06/IMG_0002.jpg");
    EXPECT_TRUE(manager().iPhotoLibraryEventOfPhotoAtPath(path, m_xml).isEmpty());
    ASSERT_TRUE(m_recorder.waitForReads(m_xml, 1));
    // While the read is held open the main thread neither waits nor starts another read.
    EXPECT_FALSE(manager().isLibraryLoaded(m_xml));
    EXPECT_TRUE(manager().iPhotoLibraryEventOfPhotoAtPath(path, m_xml).isEmpty());
    // False here means that the library is not ready yet; the same call gives true further down,
    // once the read is done.
    EXPECT_FALSE(manager().parseLibraryIfDidntAlready(m_xml, true));

    m_recorder.release();
    // Releasing only lets the read go on. It ends some time later on another thread, so the test
    // has to poll for the result.
    ASSERT_TRUE(dqtest::spinUntil([&] { return manager().isLibraryLoaded(m_xml); }));
    EXPECT_EQ(manager().iPhotoLibraryEventOfPhotoAtPath(path, m_xml).value(DQMediaInfoRecord::EventID).toString(),
              QStringLiteral("7"));
    EXPECT_TRUE(manager().parseLibraryIfDidntAlready(m_xml, true));
    EXPECT_EQ(m_recorder.reads(m_xml), 1);
}

TEST_F(MediaManagerTest, concurrentFirstLookupsReadEachLibraryOnce)
{
    constexpr int threadsPerLibrary = 6;
    m_recorder.hold();
    // The latch counts all 12 threads, 6 for each library, and opens when the last one arrives.
    // The lookups thus begin close together, which is when two of them might both start a read.
    std::latch start(2 * threadsPerLibrary);
    // Sized before the threads start. Each thread writes only the slot of its own index, and the
    // slots are read after the join, so no lock is needed.
    std::vector<QVariantMap> photos(threadsPerLibrary);
    std::vector<QVariantMap> tracks(threadsPerLibrary);
    std::vector<std::thread> threads;
    // The name has an accented letter and an ampersand, which XML has to escape, so finding the
    // photo also shows that the paths in the file are decoded.
    const QString photoPath = photo("Masters/2012/08/Caf\xc3\xa9 & Bar.jpg");
    const QString trackPath = QStringLiteral("/Users/anna/Music/Untitled Track.m4a");
    for (int i = 0; i < threadsPerLibrary; ++i) {
        // The index is captured by value because the loop changes it while the threads run; the
        // rest outlives them and is taken by reference.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            photos[i] = manager().iPhotoLibraryEventOfPhotoAtPath(photoPath, m_xml);
        });
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            tracks[i] = manager().iTunesTrackInfoAtPath(trackPath, m_tunesXml);
        });
    }
    // The first reads are held open a while, so that every other asker arrives while they run.
    ASSERT_TRUE(m_recorder.waitForReads(m_xml, 1));
    ASSERT_TRUE(m_recorder.waitForReads(m_tunesXml, 1));
    // The pause makes it likely, not certain, that the other threads are waiting by now. One that
    // comes later finds the library loaded and adds no read, so a slow machine cannot make the
    // counts below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_recorder.release();
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(m_recorder.reads(m_xml), 1);
    EXPECT_EQ(m_recorder.reads(m_tunesXml), 1);
    for (int i = 0; i < threadsPerLibrary; ++i) {
        EXPECT_EQ(photos[i].value(DQMediaInfoRecord::EventName).toString(), QString::fromUtf8("Caf\xc3\xa9 Nights"));
        EXPECT_EQ(tracks[i].value(DQMediaInfoRecord::ArtistName).toString(), QStringLiteral("Unknown Artist"));
    }
    EXPECT_EQ(manager().libsPaths().size(), 2);
}

TEST_F(MediaManagerTest, readRunningDuringRescanIsNotKept)
{
    m_recorder.hold();
    std::atomic<bool> answered{false};
    QVariantMap answer;
    // The lookup gets a thread of its own because it blocks until the read is released, and this
    // thread has to call rescan() in the meantime.
    std::thread reader([&] {
        answer = manager().iPhotoLibraryEventOfPhotoAtPath(photo("Masters/2012/06/IMG_0002.jpg"), m_xml);
        answered = true;
    });
    ASSERT_TRUE(m_recorder.waitForReads(m_xml, 1));
    // The order is what is tested: the read has begun, the rescan comes, and only then may the
    // read finish. Its result belongs to the round before the rescan and must not be kept for the
    // new one.
    manager().rescan();
    m_recorder.release();
    reader.join();

    // The asker gets its answer, but the new round starts empty and reads the file again.
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer.value(DQMediaInfoRecord::EventID).toString(), QStringLiteral("7"));
    EXPECT_FALSE(manager().isLibraryLoaded(m_xml));
    EXPECT_TRUE(manager().libsPaths().isEmpty());
    EXPECT_FALSE(photoRecordOffMain(photo("Masters/2012/06/IMG_0002.jpg")).isEmpty());
    // One read was discarded by the rescan and one was made by the lookup just above.
    EXPECT_EQ(m_recorder.reads(m_xml), 2);
    EXPECT_EQ(manager().libsPaths(), QStringList{m_xml});
}

TEST_F(MediaManagerTest, unchangedLibraryLeavesOutRemovedPhotosAfterRescan)
{
    const QString removed = photo("Masters/2012/06/IMG_0003.jpg");
    EXPECT_FALSE(photoRecordOffMain(removed).isEmpty());

    // The collector moves the photo out; the library application has not rewritten its file.
    DQUserDefaults::standard().setObject(kRemovedPhotosKey, QVariantList{removed});
    EXPECT_FALSE(photoRecordOffMain(removed).isEmpty()); // still the cached read
    manager().rescan();
    // The file still lists the photo, but the new read leaves out paths that are on the removed
    // list. The second count below shows that the file was in fact read again.
    EXPECT_TRUE(photoRecordOffMain(removed).isEmpty());
    EXPECT_FALSE(photoRecordOffMain(photo("Masters/2012/06/IMG_0002.jpg")).isEmpty());
    EXPECT_EQ(m_recorder.reads(m_xml), 2);
    // The library file has the same modification time as before, so the entry has to stay; without
    // it the photo would come back with the next read.
    EXPECT_EQ(DQUserDefaults::standard().stringArrayForKey(kRemovedPhotosKey), QStringList{removed});
}

TEST_F(MediaManagerTest, changedLibraryPrunesOnlyItsOwnRemovedPhotos)
{
    // Fixes the time that the first read records for this library. The later time set below
    // differs from it, and that is how the manager sees that the file was rewritten.
    ASSERT_TRUE(setModificationTime(m_xml, QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC)));
    EXPECT_FALSE(photoRecordOffMain(photo("Masters/2012/06/IMG_0001.jpg")).isEmpty());

    const QString removed = photo("Masters/2012/06/IMG_0003.jpg");
    const QString otherLibrary = m_tree.filePath(QStringLiteral("Other Library/Masters/x.jpg"));
    // Contains the library's folder in the middle of the path but does not begin with it. Only
    // paths that start with the folder belong to this library, so this entry must survive, like
    // the one of the other library.
    const QString elsewhere = QStringLiteral("/Backup") + m_folder + QStringLiteral("Masters/y.jpg");
    DQUserDefaults::standard().setObject(kRemovedPhotosKey, QVariantList{removed, otherLibrary, elsewhere});

    // The library application rewrites its file: the removed photo is gone from it for good.
    ASSERT_TRUE(setModificationTime(m_xml, QDateTime(QDate(2026, 12, 18), QTime(11, 30), Qt::UTC)));
    manager().rescan();
    // The test changed only the time, so the XML still lists this photo. Its return shows that its
    // entry was dropped from the removed list, and all 6 photos are back.
    EXPECT_FALSE(photoRecordOffMain(removed).isEmpty());
    EXPECT_EQ(manager().iPhotoLibraryAtPath(m_xml)->photosArray().size(), 6);
    EXPECT_EQ(DQUserDefaults::standard().stringArrayForKey(kRemovedPhotosKey), (QStringList{otherLibrary, elsewhere}));
    EXPECT_EQ(DQUserDefaults::standard().dictionaryForKey(kHashesKey).value(m_xml).toString(),
              QStringLiteral("2026-12-18 11:30:00 +0000"));
}

TEST_F(MediaManagerTest, missingLibrarySettlesWithoutRecords)
{
    const QString missing = m_tree.filePath(QStringLiteral("Gone/AlbumData.xml"));
    // The call reports failure, yet the library counts as loaded afterwards. This settled state
    // keeps later lookups from trying the missing file again. It is not listed among the library
    // paths, and the hook does not see a read.
    EXPECT_FALSE(offMainThread([&] { return manager().parseLibraryIfDidntAlready(missing, true); }));
    EXPECT_TRUE(manager().isLibraryLoaded(missing));
    EXPECT_TRUE(manager().iPhotoLibraryEventOfPhotoAtPath(QStringLiteral("/x.jpg"), missing).isEmpty());
    EXPECT_FALSE(offMainThread([] { return manager().parseLibraryIfDidntAlready(QString(), true); }));
    EXPECT_EQ(m_recorder.reads(missing), 0);
    EXPECT_TRUE(manager().libsPaths().isEmpty());
}

TEST_F(MediaManagerTest, aLibraryInAFolderWhoseNameIsNotUtf8IsReadFromThere)
{
    // The U+FFFD spelling of the folder holds the photo library, so reading it instead would show.
    m_tree.write(QStringLiteral("Musik \uFFFD/iTunes Library.xml"), readFile(m_xml));
    dqtest::mkdirNative(m_tree, "Musik \xE9");
    // The returned path carries the odd byte in escaped form, and the same string is used for the
    // lookup and for the count. The rating of 20 comes from the music file, so it proves which of
    // the two folders was opened.
    const QString xml = dqtest::writeNative(m_tree, "Musik \xE9/iTunes Library.xml",
                                            readFile(fixture(QStringLiteral("iTunes/iTunes Library.xml"))));
    const QVariantMap track = offMainThread(
        [&] { return manager().iTunesTrackInfoAtPath(QStringLiteral("/Users/anna/Music/Untitled Track.m4a"), xml); });
    EXPECT_EQ(track.value(DQMediaInfoRecord::Rating), QVariant(qint64(20)));
    EXPECT_EQ(m_recorder.reads(xml), 1);
}

TEST_F(MediaManagerTest, trackLookupsFindTracksByPathOnly)
{
    // The track has no name in the library. Its record must still be found by path and must leave
    // the name out instead of holding an empty one.
    const QVariantMap unnamed = offMainThread([&] {
        return manager().iTunesTrackInfoAtPath(QStringLiteral("/Users/anna/Music/Untitled Track.m4a"), m_tunesXml);
    });
    EXPECT_FALSE(unnamed.contains(DQMediaInfoRecord::TrackName));
    EXPECT_EQ(unnamed.value(DQMediaInfoRecord::Rating), QVariant(qint64(20)));

    // A library read as one kind answers nothing when asked as the other.
    EXPECT_TRUE(offMainThread([&] {
                    return manager().iPhotoLibraryEventOfPhotoAtPath(
                        QStringLiteral("/Users/anna/Music/Untitled Track.m4a"), m_tunesXml);
                }).isEmpty());
    // The library was read as music by the first lookup, and asking for photos in between did not
    // read it again or replace it.
    EXPECT_TRUE(offMainThread([&] { return manager().parseLibraryIfDidntAlready(m_tunesXml, true); }));
    EXPECT_EQ(m_recorder.reads(m_tunesXml), 1);
}

TEST_F(MediaManagerTest, largeMusicLibraryIsReadAndSearchedByPath)
{
    constexpr int trackCount = 20000;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "\t<key>Tracks</key>\n\t<dict>\n";
    for (int i = 0; i < trackCount; ++i) {
        const QByteArray id = QByteArray::number(i);
        // The location is a file URL with %20 for spaces, while the lookups below use the plain
        // path. Track 9999, for example, belongs to band 9999 % 97 = 8 and is looked up as
        // /Music/Band 8/Song 9999.mp3, with a play count of 9999 % 13 = 2.
        xml += "\t\t<key>" + id + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + id +
               "</integer>\n\t\t\t<key>Name</key><string>Song " + id +
               "</string>\n\t\t\t<key>Artist</key><string>Band " + QByteArray::number(i % 97) +
               "</string>\n\t\t\t<key>Play Count</key><integer>" + QByteArray::number(i % 13) +
               "</integer>\n\t\t\t<key>Location</key><string>file://localhost/Music/Band%20" +
               QByteArray::number(i % 97) + "/Song%20" + id + ".mp3</string>\n\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array/>\n</dict>\n</plist>\n";
    const QString path = m_tree.write(QStringLiteral("Large/iTunes Library.xml"), xml);

    // Takes the first two tracks, one near the middle and the last, so that an error at either end
    // of the list would show.
    const int lookedUp[] = {0, 1, 9999, trackCount - 1};
    for (const int i : lookedUp) {
        const QString trackPath = QStringLiteral("/Music/Band %1/Song %2.mp3").arg(i % 97).arg(i);
        const QVariantMap track = offMainThread([&] { return manager().iTunesTrackInfoAtPath(trackPath, path); });
        EXPECT_EQ(track.value(DQMediaInfoRecord::TrackName).toString(), QStringLiteral("Song %1").arg(i));
        EXPECT_EQ(track.value(DQMediaInfoRecord::PlayCount), QVariant(qint64(i % 13)));
    }
    // Paths are unique because each contains the track's number, so all 20000 tracks must be kept,
    // and the four lookups share a single read.
    EXPECT_EQ(manager().iTunesLibraryAtPath(path)->tracksArray().size(), trackCount);
    EXPECT_EQ(m_recorder.reads(path), 1);
}

} // namespace
