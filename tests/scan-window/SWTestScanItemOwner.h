#pragma once

#include "scan-window/SWScanItemControlOwner.h"

#include <QList>
#include <QObject>
#include <QStringList>

// Stands in for the scan window controller: keeps the dropped list the way it does (replaced by
// every list the control reports) and records the calls.
class SWTestScanItemOwner : public SWScanItemControlOwner
{
public:
    QStringList droppedItemsArray() const override { return dropped; }
    void addPathsForScan(const QStringList &paths, const QString &folderName) override
    {
        dropped = paths;
        reported.append(paths);
        captions.append(folderName);
    }
    void startScan(QObject *sender) override { startSenders.append(sender); }
    void refreshDrop(QObject *sender) override { refreshSenders.append(sender); }
    void readyToResan() override { ++readyCount; }

    QStringList dropped;
    QList<QStringList> reported;
    QStringList captions;
    QList<QObject *> startSenders;
    QList<QObject *> refreshSenders;
    int readyCount = 0;
};
