/*
 * Checks when sounds are turned off and which sound belongs to a key. The controller looks for
 * troublesome audio plugins in the folder it is given at construction, so the tests build such
 * folders in a temporary tree. A null player for a key means that nothing will be played.
 */
#include "shell/DQSoundsController.h"

#include "platform/DQLog.h"
#include "platform/ui/DQSoundPlayer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DQSoundsController, aTroublesomeAudioPluginTurnsEverySoundOff)
{
    struct Case
    {
        const char *entry; // nullptr: the folder does not exist
        bool harmful;
    };
    // The first and the fifth entry share a word, at the start and in the middle of the name, and
    // only the first is harmful: finding it just anywhere is not enough.
    const Case cases[] = {
        {"TASCAM US-122.plugin", true}, {"NumarkUSB2AudioHAL.driver", true}, {"com.echoaudio.hal.plugin", true},
        {"Soundflower.kext", false},    {"my-tascam.plugin", false},         {nullptr, false},
    };
    for (const Case &c : cases) {
        dqtest::TempTree tree;
        QString folder = tree.filePath(QStringLiteral("missing"));
        if (c.entry) {
            folder = tree.mkdir(QStringLiteral("HAL"));
            tree.write(QStringLiteral("HAL/") + QString::fromLatin1(c.entry), "x");
        }
        QStringList lines;
        // The sink is there only during construction, so the warning has to be logged by then. It
        // is removed at once because it writes into a list local to this pass.
        DQLog::setSinkForTesting([&](const QString &line) { lines.append(line); });
        DQSoundsController sounds(folder);
        DQLog::setSinkForTesting(nullptr);

        EXPECT_EQ(sounds.hasHarmfulSoundLibs(), c.harmful) << (c.entry ? c.entry : "no folder");
        EXPECT_EQ(sounds.soundsCanBeEnabled(), !c.harmful);
        // Holds both ways: no player with a harmful plugin, and a player in every other case, a
        // missing folder included.
        EXPECT_EQ(sounds.soundForKey(DQSoundsController::CleanDidFinish) == nullptr, c.harmful);
        if (c.harmful) {
            const QString expected = QStringLiteral("Harmful sound library detected: %1. Will turn off sound.")
                                         .arg(QString::fromLatin1(c.entry).toLower());
            EXPECT_TRUE(lines.contains(expected)) << lines.join(QLatin1Char('\n')).toStdString();
        }
        sounds.playSound(DQSoundsController::CleanDidFinish); // nothing to play when off; no failure
    }
}

TEST(DQSoundsController, theCompletionSoundIsTheBundledOneAndUnknownKeysPlayNothing)
{
    dqtest::TempTree tree;
    DQSoundsController sounds(tree.path());
    DQSoundPlayer *completion = sounds.soundForKey(DQSoundsController::CleanDidFinish);
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->name(), QStringLiteral("CompletionSound.aif"));
    EXPECT_EQ(sounds.soundForKey(QStringLiteral("NoSuchSound")), nullptr);
    // No check follows these calls. They must merely not fail, and the short spin gives playback a
    // turn of the event loop.
    sounds.playSound(QStringLiteral("NoSuchSound"));
    sounds.playSound(DQSoundsController::CleanDidFinish);
    dqtest::spinFor(std::chrono::milliseconds(20));
}

} // namespace
