#pragma once

#include <QMutex>
#include <QString>
#include <QtGlobal>

class DQUserDefaults;

// The per-scan usage records kept in the user defaults ("UserStatisticsArray"), one record per scan,
// oldest first. A scan appends its record when it starts and fills it in when it finishes; a removal
// writes into the same, last record.
//
// Safe from any thread: the scan window records a refused root's scan on the scan thread, and each
// update reads, changes and stores the whole array, so one update never loses another's change.
class DQStatisticsController
{
public:
    static const QString UserStatisticsArrayKey; // "UserStatisticsArray"
    static const QString FoldersDroppedKey;      // "NumberOfFoldersDropped"
    static const QString FoundSizeKey;           // "FoundSize"
    static const QString FoundFilesKey;          // "FoundFiles"
    static const QString RemovedSizeKey;         // "RemovedSize"
    static const QString RemovedFilesKey;        // "RemovedFiles"

    // The service on the standard user defaults.
    static DQStatisticsController &sharedInstance();
    // A service on other defaults (tests).
    explicit DQStatisticsController(DQUserDefaults &defaults);

    DQStatisticsController(const DQStatisticsController &) = delete;
    DQStatisticsController &operator=(const DQStatisticsController &) = delete;

    // A scan of that many dropped folders starts: a new record.
    void addScanWithFoldersCount(qint64 foldersCount);
    // The scan found that many bytes in that many duplicate files: written into the last record.
    void scanFinishedWithSize(quint64 size, qint64 foundFiles);
    // A removal took away that many bytes in that many files: written into the last record.
    void removalFinishedWithSize(quint64 size, qint64 removedFiles);

private:
    // Sets the two values in the last record; without a record, logs that line and stores nothing.
    void updateLastRecord(const QString &sizeKey, quint64 size, const QString &countKey, qint64 count,
                          const QString &missingRecordLine);

    DQUserDefaults &m_defaults;
    QMutex m_mutex;
};
