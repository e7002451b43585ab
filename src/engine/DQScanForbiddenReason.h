#pragma once

// Why the exclusion rules refuse a path. The codes travel as plain ints between the rules, the
// tree builder and the scan window (which tells system locations from the user's own exclusions),
// so they are fixed and must never be renumbered.
enum DQScanForbiddenReason : int {
    DQScanForbiddenReasonAllowed = 0,
    DQScanForbiddenReasonTimeMachineBackup = 1,
    DQScanForbiddenReasonHiddenName = 2,
    DQScanForbiddenReasonExcludedExtension = 3,
    DQScanForbiddenReasonSystemLocation = 4, // also: an item of a photo library other than its content folders
    DQScanForbiddenReasonUserExcludedPath = 5,
    DQScanForbiddenReasonExpressionMatch = 6,
    DQScanForbiddenReasonExcludedFileName = 7,
};
