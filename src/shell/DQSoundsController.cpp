/*
 * Plays bundled sounds by key, unless certain audio plug-ins are installed. The constructor looks
 * through the plug-in folder and, if nothing matches, has the players loaded on the main thread
 * into a hash. Playing looks the key up in that hash, also on the main thread, so the hash needs
 * no lock. With sounds off the hash stays empty, and requests to play simply find nothing.
 */
#include "shell/DQSoundsController.h"

#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/ui/DQSoundPlayer.h"

#include <QCoreApplication>
#include <QDir>

const QString DQSoundsController::CleanDidFinish = QStringLiteral("CleanDidFinish");
const QString DQSoundsController::HarmfulPluginFolder = QStringLiteral("/Library/Audio/Plug-Ins/HAL");

namespace {

// Sound key -> bundled sound file.
const QHash<QString, QString> &soundTable()
{
    static const QHash<QString, QString> table{
        {DQSoundsController::CleanDidFinish, QStringLiteral("CompletionSound.aif")}};
    return table;
}

} // namespace

DQSoundsController &DQSoundsController::sharedInstance()
{
    // Allocated and never deleted, so the destructor does not run for it during the teardown at
    // exit.
    static DQSoundsController *const instance = new DQSoundsController(HarmfulPluginFolder);
    return *instance;
}

// Loading may run after the constructor has returned when this is not the main thread. It uses
// this object, which must therefore still exist at that point.
DQSoundsController::DQSoundsController(const QString &pluginFolder)
    : m_hasHarmfulSoundLibs(hasHarmfulSoundLibs(pluginFolder))
{
    if (m_hasHarmfulSoundLibs)
        return;
    // Sound objects belong to the main thread; whoever asks first may be a worker.
    DQMainThread::runNowOrAsync([this] { loadSounds(); });
}

// The guarded pointers turn null when a player is destroyed elsewhere, so it is not deleted a
// second time here.
DQSoundsController::~DQSoundsController()
{
    for (const QPointer<DQSoundPlayer> &sound : std::as_const(m_sounds))
        delete sound.data();
}

QStringList DQSoundsController::harmfulPluginPrefixes()
{
    return {QStringLiteral("tascam"), QStringLiteral("numarkusb2audiohal"), QStringLiteral("com.echoaudio.driver"),
            QStringLiteral("com.echoaudio.hal")};
}

bool DQSoundsController::hasHarmfulSoundLibs(const QString &pluginFolder)
{
    const QStringList entries =
        QDir(pluginFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    const QStringList prefixes = harmfulPluginPrefixes();
    for (const QString &entry : entries) {
        // The prefixes are lower-case, hence the conversion: "Tascam_X.driver" becomes
        // "tascam_x.driver" and matches "tascam", whereas "my-tascam.driver" does not, since only
        // the start counts.
        const QString name = entry.toLower();
        for (const QString &prefix : prefixes) {
            if (name.startsWith(prefix)) {
                DQLog::format(QStringLiteral("Harmful sound library detected: %@. Will turn off sound."), name);
                return true;
            }
        }
    }
    return false;
}

void DQSoundsController::loadSounds()
{
    for (auto it = soundTable().cbegin(); it != soundTable().cend(); ++it) {
        DQSoundPlayer *sound = DQSoundPlayer::soundNamed(it.value(), QCoreApplication::instance());
        // A sound that cannot be obtained gets no entry, so its key later behaves like an unknown
        // one.
        if (!sound)
            continue;
        // The player stays at volume zero after this first play; playSound has to raise it before
        // the sound can be heard.
        sound->setVolume(0.0);
        sound->play();
        m_sounds.insert(it.key(), sound);
    }
}

void DQSoundsController::playSound(const QString &key)
{
    DQMainThread::runNowOrAsync([this, key] {
        DQSoundPlayer *sound = soundForKey(key);
        // Null covers an unknown key, a sound that failed to load and sounds being off. A request
        // during playback is dropped, not queued.
        if (!sound || sound->isPlaying())
            return;
        sound->setVolume(1.0);
        sound->play();
    });
}

DQSoundPlayer *DQSoundsController::soundForKey(const QString &key) const
{
    return m_sounds.value(key).data();
}
