#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class DQUserDefaults;

// The bytes saved by the last removal and over all time, their size texts, and the level and rank
// the all-time total has reached. The total lives in the user defaults ("TotalSizeSaved") across
// runs; the level starts at 1 in every instance and moves only through updateLevel(). The collector
// owns one. Main thread.
class OVAchievementsController : public QObject
{
    Q_OBJECT

public:
    static const QString TotalSizeSavedKey; // "TotalSizeSaved"
    // The highest level; its limit is the last of the table, so its rank name is never reached.
    static constexpr qint64 kMaximumLevel = 7;

    // On the standard user defaults.
    explicit OVAchievementsController(QObject *parent = nullptr);
    // On other defaults (tests).
    explicit OVAchievementsController(DQUserDefaults &defaults, QObject *parent = nullptr);

    // A removal took away `bytes`: the last and total sizes, their texts, and the stored total. The
    // two flags are not used.
    void shreddingFinishedAndRemoved(quint64 bytes, bool filesLeft, bool iPhotoWasLaunched);

    // Climbs to the first level whose limit is above the total, at most kMaximumLevel.
    void updateLevel();
    // The rank name of the current level.
    void updateRank();

    // The level the total reaches from level 1, as updateLevel() finds it.
    static qint64 levelForTotal(quint64 total);
    // How far `total` has come from the start of `level` towards its limit, 0 to 1; 1 once the
    // last limit is passed.
    static double progressInLevel(quint64 total, qint64 level);

    const QList<quint64> &levelLimits() const { return m_levelLimits; }
    const QStringList &levelRanks() const { return m_levelRanks; }
    QString userRank() const { return m_userRank; }
    qint64 userLevel() const { return m_userLevel; }
    // Clamped to 1 ... kMaximumLevel.
    void setUserLevel(qint64 level);
    quint64 lastTimeSize() const { return m_lastTimeSize; }
    quint64 userTotalSize() const { return m_userTotalSize; }
    QString scanSavedString() const { return m_scanSavedString; }
    QString totallySavedString() const { return m_totallySavedString; }

private:
    DQUserDefaults &m_defaults;
    QList<quint64> m_levelLimits;
    QStringList m_levelRanks;
    QString m_userRank;
    qint64 m_userLevel = 1;
    quint64 m_lastTimeSize = 0;
    quint64 m_userTotalSize = 0;
    QString m_scanSavedString;
    QString m_totallySavedString;
};
