#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

class DQSoundPlayer;

// The program's own sounds, played where the desktop does not play them for us (a finished task
// without a notification service). The sounds are loaded once, with a silent first play so the
// first real one starts without delay. Some audio driver plug-ins are known to misbehave with this;
// when one is installed, no sound is ever loaded or played. The decision is taken once, at creation.
//
// Callable from any thread: loading and playing happen on the main thread.
class DQSoundsController
{
public:
    static const QString CleanDidFinish; // "CleanDidFinish": the completion sound
    // Where the troublesome plug-ins live on the system they come from; a missing folder (as on
    // this one, unless someone made it) means none is installed.
    static const QString HarmfulPluginFolder; // "/Library/Audio/Plug-Ins/HAL"

    // The process's player, made on first use (thread-safe).
    static DQSoundsController &sharedInstance();

    // A player that looks for troublesome plug-ins in the given folder (tests).
    explicit DQSoundsController(const QString &pluginFolder);
    ~DQSoundsController();

    DQSoundsController(const DQSoundsController &) = delete;
    DQSoundsController &operator=(const DQSoundsController &) = delete;

    // Plays the sound at full volume unless it is playing already; an unknown key plays nothing.
    void playSound(const QString &key);

    bool soundsCanBeEnabled() const { return !m_hasHarmfulSoundLibs; }
    bool hasHarmfulSoundLibs() const { return m_hasHarmfulSoundLibs; }

    // Lower-case file-name prefixes of the troublesome plug-ins.
    static QStringList harmfulPluginPrefixes();
    // The first entry of the folder whose lower-cased name starts with one of the prefixes (logged);
    // false for a missing or unreadable folder.
    static bool hasHarmfulSoundLibs(const QString &pluginFolder);

    // The loaded sound for the key (main thread; null before loading ran or when sounds are off).
    DQSoundPlayer *soundForKey(const QString &key) const;

private:
    void loadSounds();

    const bool m_hasHarmfulSoundLibs;
    QHash<QString, QPointer<DQSoundPlayer>> m_sounds; // main thread only
};
