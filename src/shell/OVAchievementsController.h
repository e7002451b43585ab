#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The bytes saved by the last removal and over all time, their size texts, and the level and rank
// the all-time total has reached. The collector owns one.
class OVAchievementsController : public QObject
{
    Q_OBJECT

public:
    explicit OVAchievementsController(QObject *parent = nullptr);

    // A removal took away `bytes`; the two flags are not used.
    void shreddingFinishedAndRemoved(quint64 bytes, bool filesLeft, bool iPhotoWasLaunched);

    quint64 lastTimeSize() const { return m_lastTimeSize; }
    quint64 userTotalSize() const { return m_userTotalSize; }
    QString scanSavedString() const { return m_scanSavedString; }
    QString totallySavedString() const { return m_totallySavedString; }

private:
    quint64 m_lastTimeSize = 0;
    quint64 m_userTotalSize = 0;
    QString m_scanSavedString;
    QString m_totallySavedString;
};
