#pragma once

#include "collector/DQRemovalError.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>

class DQScriptHost;
class DQUserDefaults;

// Takes one file out of the photo or music library through the library's application: a photo
// goes into the library's trash album (the file stays on disk in the application's keeping), a
// track is deleted from the library (the caller then removes the file). The application is started
// once per run, behind a wait notice.
//
// Runs on the removal's worker, which waits here for the script's answer, never longer than the
// script's own time-out and no longer once giveUp says so.
class DQLibraryRemoval
{
public:
    using Launcher = std::function<bool(const QString &bundleIdentifier, bool inBackground)>;
    // Shows (true) or hides the wait notice of the photo (true) or music library; the call returns
    // once the screen has done it.
    using Notice = std::function<void(bool photoLibrary, bool show)>;
    using GiveUp = std::function<bool()>;

    struct Services
    {
        Launcher launcher;
        DQScriptHost *scriptHost = nullptr;
        DQUserDefaults *defaults = nullptr; // gets the "RemovedPhotos" list
        Notice notice;
        GiveUp giveUp;
    };

    static inline const QString PhotoApplication = QStringLiteral("iPhoto");
    static inline const QString MusicApplication = QStringLiteral("iTunes");
    static inline const QString PhotoBundleIdentifier = QStringLiteral("com.apple.iphoto");
    static inline const QString MusicBundleIdentifier = QStringLiteral("com.apple.itunes");
    static constexpr int MusicScriptTimeoutSeconds = 10;
    static constexpr int PhotoScriptTimeoutSeconds = 11;
    // The photo application's answer when its trash album could not be reached; one retry helps.
    static constexpr int TrashNotReachedErrorNumber = -1728;
    // The answer a script gets when its time is up.
    static constexpr int TimedOutErrorNumber = -1712;

    // The flags say whether the application was started in this run; they start as given.
    DQLibraryRemoval(Services services, std::atomic<bool> &iPhotoWasLaunched, std::atomic<bool> &iTunesWasLaunched);

    // Deletes the track whose file is at the path; nothing on success.
    std::optional<DQRemovalError> removeFromMusicLibrary(const QString &path);
    // Moves the photo into the trash album and notes its path in "RemovedPhotos"; nothing on
    // success. The record is the file's media-library record.
    std::optional<DQRemovalError> removeFromPhotoLibrary(const QString &path, const QVariantMap &record);

    // The scripts' texts.
    static QString musicScript(const QString &path);
    static QString photoScript(const QString &path, bool useAdd, bool isVideo);
    // Photo applications older than 9.3 only know how to add a photo to the trash album.
    static bool needsAddForm(const QVariantMap &record);

private:
    // Shows the notice and starts the application unless that happened in this run; false when it
    // could not be started (the notice is hidden again).
    bool launchIfNeeded(bool photoLibrary, const std::atomic<bool> &launched);
    void noteLaunched(bool photoLibrary, std::atomic<bool> &launched);
    // The script's error report, nothing when it succeeded.
    std::optional<QVariantMap> runScript(const QString &application, const QString &script, int timeoutSeconds);
    std::optional<QVariantMap> trashPhoto(const QString &path, bool useAdd, bool isVideo);

    Services m_services;
    std::atomic<bool> &m_iPhotoWasLaunched;
    std::atomic<bool> &m_iTunesWasLaunched;
};
