/*
 * Keeps usage records as an array of maps in the user defaults. Starting a scan appends a map with
 * only the folder count; finishing it, and later a removal, add their size and file count to the
 * last map. Nothing is cached: an update reads the array, changes it and stores it whole under one
 * lock. The scan's start must therefore be recorded before its results.
 */
#include "shell/DQStatisticsController.h"

#include "platform/DQLog.h"
#include "platform/DQUserDefaults.h"

#include <QMutexLocker>
#include <QVariantList>
#include <QVariantMap>

const QString DQStatisticsController::UserStatisticsArrayKey = QStringLiteral("UserStatisticsArray");
const QString DQStatisticsController::FoldersDroppedKey = QStringLiteral("NumberOfFoldersDropped");
const QString DQStatisticsController::FoundSizeKey = QStringLiteral("FoundSize");
const QString DQStatisticsController::FoundFilesKey = QStringLiteral("FoundFiles");
const QString DQStatisticsController::RemovedSizeKey = QStringLiteral("RemovedSize");
const QString DQStatisticsController::RemovedFilesKey = QStringLiteral("RemovedFiles");

DQStatisticsController &DQStatisticsController::sharedInstance()
{
    static DQStatisticsController controller(DQUserDefaults::standard());
    return controller;
}

DQStatisticsController::DQStatisticsController(DQUserDefaults &defaults) : m_defaults(defaults) {}

void DQStatisticsController::addScanWithFoldersCount(qint64 foldersCount)
{
    // Held from reading to storing, so that two threads cannot both start from the same old array.
    // The mutex belongs to this object, so it orders only updates made through the same
    // controller.
    QMutexLocker locker(&m_mutex);
    // A value that is not an array (written by something else) counts as no records at all.
    QVariantList records = m_defaults.arrayForKey(UserStatisticsArrayKey);
    // A scan of two folders adds a record with NumberOfFoldersDropped 2; finishing with 4096 bytes
    // in 3 files later adds FoundSize 4096 and FoundFiles 3 to it.
    records.append(QVariantMap{{FoldersDroppedKey, foldersCount}});
    m_defaults.setObject(UserStatisticsArrayKey, records);
}

void DQStatisticsController::scanFinishedWithSize(quint64 size, qint64 foundFiles)
{
    updateLastRecord(FoundSizeKey, size, FoundFilesKey, foundFiles,
                     QStringLiteral("Strange... There is no stats array at this point. Scanned."));
}

void DQStatisticsController::removalFinishedWithSize(quint64 size, qint64 removedFiles)
{
    updateLastRecord(RemovedSizeKey, size, RemovedFilesKey, removedFiles,
                     QStringLiteral("Strange... There is no stats array at this point. Removed."));
}

void DQStatisticsController::updateLastRecord(const QString &sizeKey, quint64 size, const QString &countKey,
                                              qint64 count, const QString &missingRecordLine)
{
    QMutexLocker locker(&m_mutex);
    QVariantList records = m_defaults.arrayForKey(UserStatisticsArrayKey);
    // Also guards the access to the last element below, which an empty list does not have.
    if (records.isEmpty()) {
        DQLog::write(missingRecordLine);
        return;
    }
    // This is a copy, so it has to be put back into the list before the list is stored. An element
    // that is not a map converts to an empty one and ends up with just the two new values.
    QVariantMap last = records.last().toMap();
    // Inserting replaces an existing value: after two removals following one scan, the record
    // holds the second removal's numbers, not the sum.
    last.insert(sizeKey, size);
    last.insert(countKey, count);
    records.last() = last;
    m_defaults.setObject(UserStatisticsArrayKey, records);
}
