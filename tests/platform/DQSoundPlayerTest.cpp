/*
 * Checks how DQSoundPlayer finds sounds by name: an .aif name leads to the bundled wave, an
 * unknown one gives null and a single log line, and the file copy is restored when its bytes
 * differ. No sound is played.
 */
#include "platform/ui/DQSoundPlayer.h"

#include "platform/DQLog.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives an empty array when the resource cannot be opened, so a caller comparing against it must
// also check that it is not empty.
QByteArray bundledSound()
{
    QFile file(QStringLiteral(":/sounds/CompletionSound.wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DQSoundPlayer, aSoundIsFoundByItsOldNameAsTheBundledWave)
{
    EXPECT_EQ(DQSoundPlayer::resourcePathForSound(QStringLiteral("CompletionSound.aif")),
              QStringLiteral(":/sounds/CompletionSound.wav"));
    // The caller owns the player that soundNamed() returns. It keeps the name it was asked for,
    // not that of the wave behind it.
    std::unique_ptr<DQSoundPlayer> sound(DQSoundPlayer::soundNamed(QStringLiteral("CompletionSound.aif")));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->name(), QStringLiteral("CompletionSound.aif"));
    EXPECT_FALSE(sound->isPlaying());
}

TEST(DQSoundPlayer, aMissingSoundIsNullAndLoggedOnce)
{
    // The log remembers names for the whole process: a fresh name per run of the test.
    static int run = 0;
    const QString name = QStringLiteral("NoSuchChime%1.aif").arg(++run);
    QStringList lines;
    // The sink writes to the local lines, so it has to be removed again before the test ends.
    DQLog::setSinkForTesting([&](const QString &line) { lines.append(line); });
    EXPECT_EQ(DQSoundPlayer::soundNamed(name), nullptr);
    EXPECT_EQ(DQSoundPlayer::soundNamed(name), nullptr);
    EXPECT_TRUE(DQSoundPlayer::filePathForSound(name).isEmpty());
    // A name that climbs out of the sounds folder counts as missing too.
    EXPECT_EQ(DQSoundPlayer::soundNamed(QStringLiteral("../strings/Localizable.strings")), nullptr);
    DQLog::setSinkForTesting(nullptr);
    EXPECT_EQ(lines.count(QStringLiteral("Sound %1 not found.").arg(name)), 1) << lines.join('\n').toStdString();
}

TEST(DQSoundPlayer, theFileCopyForOtherProgramsHoldsTheBundledBytes)
{
    const QString path = DQSoundPlayer::filePathForSound(QStringLiteral("CompletionSound.aif"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Dupliqa/sounds/CompletionSound.wav"))) << path.toStdString();

    // A damaged copy is replaced.
    {
        // WriteOnly empties the file first, and the end of the scope closes it, so the bad bytes
        // are on disk before the next lookup.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a sound");
    }
    EXPECT_EQ(DQSoundPlayer::filePathForSound(QStringLiteral("CompletionSound.aif")), path);
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bundledSound());
    // Without this, two empty arrays would satisfy the comparison above.
    EXPECT_FALSE(bundledSound().isEmpty());
}

} // namespace
