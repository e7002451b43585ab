#pragma once

#include "platform/DQUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// The settings of one benchmark run. The XDG folders point into a private folder for the run
// (made before any other thread exists and before anything reads a setting), so the user's own
// settings, caches and data are never read or written; the scan then examines every size bucket
// (the manual minimum of 0 bytes), so that its groups compare with tools that have no automatic
// minimum, and reports nothing.
class DQBenchSettings
{
public:
    // First thing in main(); false (after saying why) when the folder cannot be made.
    bool makePrivateFolders()
    {
        if (!m_folders.isValid()) {
            std::fprintf(stderr, "cannot make a private settings folder\n");
            return false;
        }
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            const QString folder = m_folders.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            // Qt made the folder and reads the variable back: its own encoding on both sides.
            qputenv(name, QFile::encodeName(folder));
        }
        return true;
    }

    // Once the application object exists.
    static void applyScanDefaults()
    {
        DQUserDefaults &defaults = DQUserDefaults::standard();
        defaults.setBool(QStringLiteral("OverrideMinSize"), true);
        defaults.setDouble(QStringLiteral("MinScanSize"), 0.0);
        defaults.setBool(QStringLiteral("DQTrackApp"), false);
    }

private:
    QTemporaryDir m_folders;
};
