#pragma once

#include <QtGlobal>

// The per-scan usage records kept in the user defaults, one record per scan, oldest first.
class DQStatisticsController
{
public:
    static DQStatisticsController &sharedInstance();

    DQStatisticsController(const DQStatisticsController &) = delete;
    DQStatisticsController &operator=(const DQStatisticsController &) = delete;

    // A scan of that many dropped folders starts: a new record.
    void addScanWithFoldersCount(qint64 foldersCount);
    // The scan found that many bytes in that many duplicate files: written into the last record.
    void scanFinishedWithSize(quint64 size, qint64 foundFiles);
    // A removal took away that many bytes in that many files: written into the last record.
    void removalFinishedWithSize(quint64 size, qint64 removedFiles);

private:
    DQStatisticsController() = default;
};
