/*
 * Keeps the running total of bytes removed, stored in the user defaults, and derives a level and a
 * rank from it. shreddingFinishedAndRemoved() adds to the total but leaves level and rank as they
 * were; updateLevel() must follow, and then updateRank(), which reads the level just set.
 * levelForTotal() and progressInLevel() work from their arguments and the limits table, so they
 * can be asked about any total without changing the controller.
 */
#include "shell/OVAchievementsController.h"

#include "engine/DQSizeText.h"
#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"

#include <algorithm>
#include <limits>

const QString OVAchievementsController::TotalSizeSavedKey = QStringLiteral("TotalSizeSaved");

namespace {

// The bytes at which each level ends; level L runs from limit L - 1 up to limit L.
const QList<quint64> &limitsTable()
{
    static const QList<quint64> limits{0ULL,           4000000000ULL,   11000000000ULL,   23000000000ULL,
                                       49000000000ULL, 101000000000ULL, 1000000000000ULL, 10000000000000ULL};
    return limits;
}

const QStringList &ranksTable()
{
    static const QStringList ranks{
        QStringLiteral("Green Private"),
        QStringLiteral("Shrub Capral"),
        QStringLiteral("Glade Captain"),
        QStringLiteral("Forest Major"),
        QStringLiteral("Jungle Colonel"),
        QStringLiteral("Tropical Marshal"),
        QStringLiteral("Supreme Woodland Commander"),
        QStringLiteral("General of the Vegetable Kingdom"),
    };
    return ranks;
}

// Climbs from `level` as long as the total has reached the level's limit; answers whether it had
// to stop at the top with the total past every limit.
bool climb(quint64 total, qint64 &level)
{
    // With 12,000,000,000 bytes and level 1, the total passes limits 1 and 2 and stops below limit
    // 3, so the level becomes 3. A total equal to a limit already counts for the next level. The
    // level passed in must be a valid index of the table; the last one, 7, is as high as it goes.
    const QList<quint64> &limits = limitsTable();
    while (total >= limits.at(level)) {
        if (level > limits.size() - 2)
            return true;
        ++level;
    }
    return false;
}

} // namespace

OVAchievementsController::OVAchievementsController(QObject *parent)
    : OVAchievementsController(DQUserDefaults::standard(), parent)
{}

OVAchievementsController::OVAchievementsController(DQUserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_levelLimits(limitsTable()), m_levelRanks(ranksTable())
{
    if (!m_defaults.contains(TotalSizeSavedKey)) {
        m_defaults.setUnsigned64(TotalSizeSavedKey, 0);
        m_defaults.synchronize();
    }
    m_userTotalSize = m_defaults.unsigned64ForKey(TotalSizeSavedKey);
}

void OVAchievementsController::shreddingFinishedAndRemoved(quint64 bytes, bool, bool)
{
    m_lastTimeSize = bytes;
    // Never wraps round to a small total, however large the sizes reported.
    m_userTotalSize = bytes > std::numeric_limits<quint64>::max() - m_userTotalSize
                          ? std::numeric_limits<quint64>::max()
                          : m_userTotalSize + bytes;
    m_scanSavedString = DQSizeText::stringWithSize(bytes);
    m_totallySavedString = DQSizeText::stringWithSize(m_userTotalSize);
    DQLog::format(QStringLiteral("Total size saved: %@"), m_totallySavedString);
    m_defaults.setUnsigned64(TotalSizeSavedKey, m_userTotalSize);
}

void OVAchievementsController::updateLevel()
{
    // Climbs on from the present level, so the level never goes down here.
    if (climb(m_userTotalSize, m_userLevel))
        DQLog::write(QStringLiteral("All limits exceeded... need to invent smth (="));
}

void OVAchievementsController::updateRank()
{
    // Levels count from 1, the list of ranks from 0.
    m_userRank = m_levelRanks.at(m_userLevel - 1);
}

qint64 OVAchievementsController::levelForTotal(quint64 total)
{
    qint64 level = 1;
    climb(total, level);
    return level;
}

double OVAchievementsController::progressInLevel(quint64 total, qint64 level)
{
    const QList<quint64> &limits = limitsTable();
    level = std::clamp<qint64>(level, 1, kMaximumLevel);
    const quint64 start = limits.at(level - 1);
    const quint64 end = limits.at(level);
    // Both comparisons come before the subtraction, which is unsigned and would wrap for a total
    // below the start. With 7,500,000,000 bytes at level 2, the result is 3.5 / 7 = 0.5.
    if (total >= end)
        return 1.0;
    if (total <= start)
        return 0.0;
    return double(total - start) / double(end - start);
}

void OVAchievementsController::setUserLevel(qint64 level)
{
    m_userLevel = std::clamp<qint64>(level, 1, kMaximumLevel);
}
