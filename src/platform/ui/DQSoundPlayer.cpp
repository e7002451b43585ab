/*
 * Resolves a sound name to a bundled WAV, then either plays it through a QSoundEffect or copies it
 * to the cache folder. Both routes start at resourcePathForSound() and take an empty path to mean
 * a missing sound. Playback commands go through DQMainThread, while isPlaying() and volume() read
 * the effect directly on the calling thread.
 */
#include "platform/ui/DQSoundPlayer.h"

#include "platform/DQBundle.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"
#include "platform/DQStandardFolders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QSoundEffect>
#include <QUrl>

namespace {

void logMissingOnce(const QString &name)
{
    // The set is shared by soundNamed() and filePathForSound(), so a name is logged once per
    // process, whichever asks first.
    static QMutex mutex;
    static QSet<QString> logged;
    QMutexLocker locker(&mutex);
    if (logged.contains(name))
        return;
    logged.insert(name);
    DQLog::format(QStringLiteral("Sound %@ not found."), name);
}

} // namespace

QString DQSoundPlayer::resourcePathForSound(const QString &name)
{
    // Folder and extension are dropped: "CompletionSound.aif" gives "CompletionSound", looked up
    // as a wav under sounds/.
    const QString base = DQPath::deletingPathExtension(DQPath::lastPathComponent(name));
    if (base.isEmpty())
        return {};
    return DQBundle::pathForResource(QStringLiteral("sounds/") + base, QStringLiteral("wav"));
}

QString DQSoundPlayer::filePathForSound(const QString &name)
{
    const QString resource = resourcePathForSound(name);
    if (resource.isEmpty()) {
        logMissingOnce(name);
        return {};
    }
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = source.readAll();

    const QString folder =
        DQPath::appendingPathComponent(DQStandardFolders::cacheHome(), QStringLiteral("Dupliqa/sounds"));
    const QString target = DQPath::appendingPathComponent(folder, DQPath::lastPathComponent(resource));
    // A copy with the same bytes is reused without writing; one that differs is replaced below.
    QFile existing(target);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return target;
    existing.close();

    static QMutex writing;
    QMutexLocker locker(&writing);
    if (!QDir().mkpath(folder))
        return {};
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never meets a
    // half-written sound, and a failed write leaves the earlier copy in place.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        DQLog::format(QStringLiteral("Could not write sound %@."), target);
        return {};
    }
    return target;
}

DQSoundPlayer *DQSoundPlayer::soundNamed(const QString &name, QObject *parent)
{
    const QString resource = resourcePathForSound(name);
    if (resource.isEmpty()) {
        logMissingOnce(name);
        return nullptr;
    }
    return new DQSoundPlayer(name, resource, parent);
}

DQSoundPlayer::DQSoundPlayer(const QString &name, const QString &resourcePath, QObject *parent)
    : QObject(parent), m_name(name), m_effect(new QSoundEffect(this))
{
    // The resource path starts with ":/", so the prefix makes it a URL such as
    // "qrc:/sounds/CompletionSound.wav".
    m_effect->setSource(QUrl(QStringLiteral("qrc") + resourcePath));
}

DQSoundPlayer::~DQSoundPlayer() = default;

bool DQSoundPlayer::isPlaying() const
{
    return m_effect->isPlaying();
}

double DQSoundPlayer::volume() const
{
    return m_effect->volume();
}

void DQSoundPlayer::setVolume(double volume)
{
    // The call may run after this player and its child effect are gone, so the lambda holds a
    // guarded pointer instead of `this`.
    QPointer<QSoundEffect> effect(m_effect);
    DQMainThread::runNowOrAsync([effect, volume] {
        if (effect)
            effect->setVolume(float(volume));
    });
}

void DQSoundPlayer::play()
{
    QPointer<QSoundEffect> effect(m_effect);
    DQMainThread::runNowOrAsync([effect] {
        if (effect)
            effect->play();
    });
}

void DQSoundPlayer::stop()
{
    QPointer<QSoundEffect> effect(m_effect);
    DQMainThread::runNowOrAsync([effect] {
        if (effect)
            effect->stop();
    });
}
