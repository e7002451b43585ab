#pragma once

#include <QtGlobal>

// How the last scan ended, for the scan statistics events.
enum DQScanResultType : qint64 {
    DQScanResultTypeCompleted = 0,      // set when a scan starts
    DQScanResultTypeInterrupted = 1,    // the cancel button
    DQScanResultTypeStoppedAndShown = 2 // the results shown while scanning
};
