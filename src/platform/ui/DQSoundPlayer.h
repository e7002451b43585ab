#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

// One of the program's bundled sounds (resources/sounds/), loaded once and played on demand.
//
// Sounds are asked for by the file name the program has always used ("CompletionSound.aif"); the
// player decodes WAV only, so the bundled file is the WAV of the same base name.
//
// Made and played on the main thread; play(), stop() and setVolume() called elsewhere hop there.
class DQSoundPlayer : public QObject
{
    Q_OBJECT

public:
    // The bundled sound, or null (logged once per name) when there is none. Main thread.
    static DQSoundPlayer *soundNamed(const QString &name, QObject *parent = nullptr);

    // The resource path of the bundled sound (":/sounds/<base>.wav"); empty when there is none.
    static QString resourcePathForSound(const QString &name);

    // A copy of the bundled sound in the cache folder, for programs that cannot read our resources
    // (the desktop notification service); empty when there is no such sound or it cannot be written.
    static QString filePathForSound(const QString &name);

    ~DQSoundPlayer() override;

    QString name() const { return m_name; }
    bool isPlaying() const;
    double volume() const;

    void setVolume(double volume);
    void play();
    void stop();

private:
    DQSoundPlayer(const QString &name, const QString &resourcePath, QObject *parent);

    const QString m_name;
    QSoundEffect *m_effect;
};
