#pragma once

// The scan driver's state. Every loop of a scan reads it and ends when it is idle.
enum DQScanState : int {
    DQScanStateIdle = 0, // idle, stopped or finished
    DQScanStateScanning = 1,
};
