#pragma once

#include <QString>
#include <QVariantMap>

// Why one file could not be removed: a domain, a code and the details that go with it. The clean-up
// summary lists the failed files, not their errors; the error goes to the failed file's log line.
struct DQRemovalError
{
    QString domain;
    int code = 0;
    QVariantMap userInfo;

    // The library applications' failures.
    static constexpr int RemoveFailedCode = 100500;
    static constexpr int LaunchFailedCode = 100501;
    static inline const QString iTunesLaunchErrorDomain = QStringLiteral("com.orvane.Dupliqa.iTunesLaunchError");
    static inline const QString iTunesRemoveErrorDomain = QStringLiteral("com.orvane.Dupliqa.iTunesRemoveError");
    static inline const QString iPhotoLaunchErrorDomain = QStringLiteral("com.orvane.Dupliqa.iPhotoLaunchError");
    static inline const QString iPhotoRemoveErrorDomain = QStringLiteral("com.orvane.Dupliqa.iPhotoRemoveError");

    // A file system call failed: the code is its errno.
    static inline const QString posixErrorDomain = QStringLiteral("NSPOSIXErrorDomain");

    // The checks made before anything is touched: the file is no longer the one the scan read, or
    // its group has no copy left that stays.
    static inline const QString removeRefusedErrorDomain = QStringLiteral("com.orvane.Dupliqa.RemoveRefused");
    static constexpr int ChangedSinceScanCode = 100510;
    static constexpr int NoKeptCopyCode = 100511;

    // The script answer's keys, under the names the library applications' error reports use.
    static inline const QString ScriptErrorNumberKey = QStringLiteral("NSAppleScriptErrorNumber");
    static inline const QString ScriptErrorMessageKey = QStringLiteral("NSAppleScriptErrorMessage");
    static inline const QString ExceptionKey = QStringLiteral("Exception");
    static inline const QString FilePathKey = QStringLiteral("NSFilePath");

    // One line for the log: domain, code and details.
    QString description() const;
};
