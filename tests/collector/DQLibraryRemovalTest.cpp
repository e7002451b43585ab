/*
 * Checks removal through the photo and music applications: launch the application if needed, build
 * a script for the path, run it, and turn a failure into an error with a domain and code. The
 * fixture replaces the outside world with recorders for launches, notices, log lines and scripts,
 * so no real application takes part. The two launched flags live in the fixture and carry the
 * state from one file to the next. A test adjusts the services first, then calls removal(), and
 * reads the recorders afterwards. The removal calls return an optional error, so an empty result
 * means success.
 */
#include "collector/DQLibraryRemoval.h"

#include "collector/DQRemovalTestSupport.h"
#include "collector/DQRemovedPhotos.h"
#include "engine/DQMediaInfoRecord.h"
#include "platform/DQUserDefaults.h"

#include <gtest/gtest.h>

namespace {

using dqremovaltest::RecordingScriptHost;

// The text a script literal stands for: the quotes taken off and each escape undone.
QString literalValue(const QString &script, const QString &before)
{
    const qsizetype start = script.indexOf(before + QLatin1Char('"'));
    // The markers in angle brackets are no valid paths here, so a missing or unclosed literal
    // fails the comparison with a readable reason.
    if (start < 0)
        return QStringLiteral("<no literal>");
    QString value;
    // Starts just past the opening quote: the match, the length of the text before it, and one for
    // the quote.
    for (qsizetype i = start + before.size() + 1; i < script.size(); ++i) {
        // The character after a backslash is taken as it stands, so an escaped backslash cannot be
        // mistaken for the start of another escape, nor an escaped quote for the end.
        if (script.at(i) == QLatin1Char('\\') && i + 1 < script.size())
            value += script.at(++i);
        else if (script.at(i) == QLatin1Char('"'))
            return value;
        else
            value += script.at(i);
    }
    return QStringLiteral("<unterminated>");
}

class LibraryRemovalTest : public ::testing::Test
{
protected:
    LibraryRemovalTest()
    {
        // The sink is global and captures this fixture, so the destructor has to take it back
        // before the log goes.
        DQLog::setSinkForTesting([this](const QString &line) { log.append(line); });
        // Reads launchWorks at the time of the call, so a test may change it after the fixture is
        // built.
        services.launcher = [this](const QString &identifier, bool background) {
            launches.append(identifier + (background ? " background" : ""));
            return launchWorks;
        };
        services.scriptHost = &scripts;
        services.defaults = &settings.defaults;
        services.notice = [this](bool photo, bool show) {
            notices.append(QString(show ? "show " : "hide ") + (photo ? "photo" : "music"));
        };
        // Never gives up by default, so a removal waits for the script's answer.
        services.giveUp = [] { return false; };
    }
    ~LibraryRemovalTest() override { DQLog::setSinkForTesting(nullptr); }

    // The flags are atomics owned by the fixture. The removal object sets them, and the tests read
    // them afterwards.
    DQLibraryRemoval removal() { return DQLibraryRemoval(services, photoLaunched, musicLaunched); }
    static QVariantMap photoRecord(const QString &version, bool movie)
    {
        QVariantMap record{{DQMediaInfoRecord::PhotoIsMovie, movie}};
        // An empty version leaves the key out altogether, which is how a record without a version
        // looks.
        if (!version.isEmpty())
            record.insert(DQMediaInfoRecord::iPhotoVersion, version);
        return record;
    }

    dqresultstest::PrivateSettings settings;
    RecordingScriptHost scripts;
    DQLibraryRemoval::Services services;
    std::atomic<bool> photoLaunched{false};
    std::atomic<bool> musicLaunched{false};
    bool launchWorks = true;
    QStringList launches;
    QStringList notices;
    QStringList log;
};

TEST_F(LibraryRemovalTest, ScriptsAreBuiltExactly)
{
    const QString path = QStringLiteral("/Music/a.mp3");
    // Compared to the last tab, since the whole text is handed to the script host. The script
    // walks all file tracks and compares their locations, because it knows the path and not the
    // track.
    EXPECT_EQ(DQLibraryRemoval::musicScript(path),
              "tell application \"iTunes\"\n"
              "\twith timeout of 10 seconds\n"
              "\t\trepeat with aTrack in (every file track of library playlist 1)\n"
              "\t\t\tset trackPath to (POSIX path of (get location of aTrack)) as text\n"
              "\t\t\tif trackPath is \"/Music/a.mp3\" then delete aTrack\n"
              "\t\tend repeat\n"
              "\tend timeout\n"
              "end tell\n");
    EXPECT_EQ(DQLibraryRemoval::photoScript(QStringLiteral("/P/a.jpg"), false, false),
              "tell application \"iPhoto\"\n"
              "\twith timeout of 11 seconds\n"
              "\t\tselect photo library album\n"
              "\t\tremove (first photo whose image path is \"/P/a.jpg\")\n"
              "\tend timeout\n"
              "end tell\n");
    // With both flags set the photo is matched by either of two paths and added to the trash
    // album, where the plain form selects the library album and removes the photo.
    EXPECT_EQ(DQLibraryRemoval::photoScript(QStringLiteral("/P/a.mov"), true, true),
              "tell application \"iPhoto\"\n"
              "\twith timeout of 11 seconds\n"
              "\t\tadd (first photo whose image path is \"/P/a.mov\" or original path is \"/P/a.mov\") to trash album\n"
              "\tend timeout\n"
              "end tell\n");
}

TEST_F(LibraryRemovalTest, PathsWithQuotesAndBackslashesReachTheScriptIntact)
{
    // Includes a backslash directly before a quote. Escaping the quotes alone would turn that pair
    // into an escaped backslash and a bare quote, which would end the literal too early.
    const QString path = QStringLiteral("/Lib/say \"hi\"\\ \\\"x\\.jpg");
    DQLibraryRemoval library = removal();
    EXPECT_FALSE(library.removeFromPhotoLibrary(path, photoRecord("9.4", true)));
    EXPECT_FALSE(library.removeFromMusicLibrary(path));
    const auto recorded = scripts.scripts();
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded.at(0).first, "iPhoto");
    EXPECT_EQ(literalValue(recorded.at(0).second, "image path is "), path);
    // The movie form names the path twice, and both places need the escaping.
    EXPECT_EQ(literalValue(recorded.at(0).second, "original path is "), path);
    EXPECT_EQ(recorded.at(1).first, "iTunes");
    EXPECT_EQ(literalValue(recorded.at(1).second, "trackPath is "), path);
}

TEST_F(LibraryRemovalTest, AddFormBelowVersion93AndWithoutAVersion)
{
    EXPECT_TRUE(DQLibraryRemoval::needsAddForm(photoRecord("9.2.1", false)));
    EXPECT_TRUE(DQLibraryRemoval::needsAddForm(photoRecord("", false)));
    EXPECT_FALSE(DQLibraryRemoval::needsAddForm(photoRecord("9.3", false)));
    // The parts of a version compare as numbers: 10 is above 3, so 9.10 is newer than 9.3,
    // although it sorts before it as text.
    EXPECT_FALSE(DQLibraryRemoval::needsAddForm(photoRecord("9.10", false)));
}

TEST_F(LibraryRemovalTest, FailedLaunchFailsTheFileAndHidesTheNotice)
{
    launchWorks = false;
    DQLibraryRemoval library = removal();
    const std::optional<DQRemovalError> photo = library.removeFromPhotoLibrary("/P/a.jpg", photoRecord("9.4", false));
    const std::optional<DQRemovalError> music = library.removeFromMusicLibrary("/M/a.mp3");
    ASSERT_TRUE(photo && music);
    EXPECT_EQ(photo->domain, "com.orvane.Dupliqa.iPhotoLaunchError");
    // Both libraries share the code for a failed launch, so it is the domain that tells them
    // apart.
    EXPECT_EQ(music->domain, "com.orvane.Dupliqa.iTunesLaunchError");
    EXPECT_EQ(photo->code, 100501);
    EXPECT_EQ(music->code, 100501);
    EXPECT_EQ(launches, (QStringList{"com.apple.iphoto background", "com.apple.itunes background"}));
    // The notice is shown before the launch and hidden again when the launch fails, separately for
    // each library.
    EXPECT_EQ(notices, (QStringList{"show photo", "hide photo", "show music", "hide music"}));
    EXPECT_TRUE(scripts.scripts().isEmpty());
    // A failed launch leaves the flag unset, and that is why the next file launches again.
    EXPECT_FALSE(photoLaunched || musicLaunched);
    // The next file tries again.
    EXPECT_TRUE(library.removeFromMusicLibrary("/M/b.mp3"));
    EXPECT_EQ(launches.size(), 3);
}

TEST_F(LibraryRemovalTest, SecondFileOfALibraryNeitherShowsTheNoticeNorLaunches)
{
    DQLibraryRemoval library = removal();
    EXPECT_FALSE(library.removeFromMusicLibrary("/M/a.mp3"));
    EXPECT_FALSE(library.removeFromMusicLibrary("/M/b.mp3"));
    // The first file set the launched flag, so the second goes straight to its script, without a
    // notice to show or hide.
    EXPECT_EQ(launches.size(), 1);
    EXPECT_EQ(notices, (QStringList{"show music", "hide music"}));
    EXPECT_TRUE(musicLaunched);
    EXPECT_FALSE(photoLaunched);
}

TEST_F(LibraryRemovalTest, ScriptErrorsBecomeRemoveErrorsWithTheReport)
{
    scripts.answerNext(RecordingScriptHost::failure(-10004));
    DQLibraryRemoval library = removal();
    const std::optional<DQRemovalError> error = library.removeFromMusicLibrary("/M/a.mp3");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "com.orvane.Dupliqa.iTunesRemoveError");
    EXPECT_EQ(error->code, 100500);
    // The script's own error details travel in userInfo, while the code of the error stays the
    // same whatever the script reported.
    EXPECT_EQ(error->userInfo.value("NSAppleScriptErrorNumber").toInt(), -10004);
    EXPECT_EQ(error->userInfo.value("NSAppleScriptErrorMessage").toString(), "failed");
    // The notice goes once the script answered, failed or not.
    EXPECT_EQ(notices, (QStringList{"show music", "hide music"}));
}

struct RetryCase
{
    const char *name;
    // Queued in this order, one for each script run; answers left in the queue show that no
    // further run took place.
    QList<int> answers; // error numbers, 0 for success
    int scriptsRun;
    bool succeeds;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class PhotoRetryTest : public LibraryRemovalTest, public ::testing::WithParamInterface<RetryCase>
{
};

TEST_P(PhotoRetryTest, TrashNotReachedIsTriedOnceMore)
{
    for (int number : GetParam().answers)
        scripts.answerNext(number ? RecordingScriptHost::failure(number) : DQScriptHost::Answer{true, {}, {}});
    DQLibraryRemoval library = removal();
    const std::optional<DQRemovalError> error = library.removeFromPhotoLibrary("/P/a.jpg", photoRecord("9.4", false));
    EXPECT_EQ(scripts.scripts().size(), GetParam().scriptsRun);
    EXPECT_EQ(!error, GetParam().succeeds);
    if (error) {
        EXPECT_EQ(error->domain, "com.orvane.Dupliqa.iPhotoRemoveError");
        EXPECT_EQ(error->code, 100500);
    }
    // The path is noted down after success alone, including success at the second try; a failure
    // leaves the list empty.
    EXPECT_EQ(settings.defaults.stringArrayForKey(DQRemovedPhotos::Key),
              GetParam().succeeds ? QStringList{"/P/a.jpg"} : QStringList{});
    // The line is logged once, when the first answer is -1728, even if the second attempt fails in
    // the same way.
    EXPECT_EQ(log.count("Received can't get trash error. Will try to recover by removing photo again."),
              GetParam().answers.value(0) == -1728 ? 1 : 0);
}

// In noThirdTry two failures use up both runs and the waiting 0 is never reached. In
// otherErrorNotRetried the 0 would have meant success, so a single run proves that -1700 ends the
// matter.
INSTANTIATE_TEST_SUITE_P(Cases, PhotoRetryTest,
                         ::testing::Values(RetryCase{"firstTry", {0}, 1, true},
                                           RetryCase{"retried", {-1728, 0}, 2, true},
                                           RetryCase{"noThirdTry", {-1728, -1728, 0}, 2, false},
                                           RetryCase{"otherErrorNotRetried", {-1700, 0}, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LibraryRemovalTest, RemovedPhotosAppendsToTheList)
{
    settings.defaults.setObject(DQRemovedPhotos::Key, QStringList{"/P/old.jpg"});
    DQLibraryRemoval library = removal();
    EXPECT_FALSE(library.removeFromPhotoLibrary("/P/new.jpg", photoRecord("9.4", false)));
    // The old entry stays in front and the new path goes to the end.
    EXPECT_EQ(settings.defaults.stringArrayForKey(DQRemovedPhotos::Key), (QStringList{"/P/old.jpg", "/P/new.jpg"}));
}

TEST_F(LibraryRemovalTest, AScriptHostThatNeverAnswersTimesOutOrIsGivenUp)
{
    class SilentHost : public DQScriptHost
    {
    public:
        void runScript(const QString &, const QString &, Callback done) override { kept = std::move(done); }
        // Called after the removal has returned, so whatever the callback uses must stay alive
        // beyond the call that made it.
        Callback kept;
    } silent;
    services.scriptHost = &silent;
    std::atomic<bool> givenUp{false};
    services.giveUp = [&givenUp] { return givenUp.load(); };
    DQLibraryRemoval library = removal();
    // Set before the call, because the removal blocks this thread while it waits and nothing else
    // here could set it.
    givenUp = true;
    const std::optional<DQRemovalError> error = library.removeFromMusicLibrary("/M/a.mp3");
    ASSERT_TRUE(error);
    // Giving up is reported with the same error number as running out of time, so a caller sees
    // one kind of failure for both.
    EXPECT_EQ(error->userInfo.value("NSAppleScriptErrorNumber").toInt(), DQLibraryRemoval::TimedOutErrorNumber);
    // A late answer finds nobody waiting and does no harm.
    silent.kept(DQScriptHost::Answer{true, {}, {}});
}

} // namespace
