/*
 * Takes a file out of the music or photo library by generating an AppleScript, handing it to the
 * script host and blocking the calling thread until an answer, a timeout or a request to give up.
 * Both removals keep one order: make sure the application is launched, run the script, then mark
 * it as launched and take the notice down. Internally an empty optional means success and a filled
 * map is the failure report, which the removals wrap into an error. The launched flags belong to
 * the caller and are held by reference, so they must outlive this object.
 */
#include "collector/DQLibraryRemoval.h"

#include "collector/DQRemovedPhotos.h"
#include "engine/DQMediaInfoRecord.h"
#include "engine/services/BRVersionComparator.h"
#include "platform/DQLog.h"
#include "platform/DQScriptHost.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// One script's answer, handed over from the host's thread; it may come after the waiter gave up.
struct PendingAnswer
{
    std::mutex mutex;
    std::condition_variable arrived;
    // Empty until the host answers; the waiter tests it under the mutex, so an answer that arrives
    // before the wait begins is not missed.
    std::optional<DQScriptHost::Answer> answer;
};

QVariantMap errorReport(int number, const QString &message)
{
    return {{DQRemovalError::ScriptErrorNumberKey, number}, {DQRemovalError::ScriptErrorMessageKey, message}};
}

} // namespace

DQLibraryRemoval::DQLibraryRemoval(Services services, std::atomic<bool> &iPhotoWasLaunched,
                                   std::atomic<bool> &iTunesWasLaunched)
    : m_services(std::move(services)), m_iPhotoWasLaunched(iPhotoWasLaunched), m_iTunesWasLaunched(iTunesWasLaunched)
{}

std::optional<DQRemovalError> DQLibraryRemoval::removeFromMusicLibrary(const QString &path)
{
    if (!launchIfNeeded(false, m_iTunesWasLaunched))
        return DQRemovalError{DQRemovalError::iTunesLaunchErrorDomain, DQRemovalError::LaunchFailedCode, {}};
    const std::optional<QVariantMap> report = runScript(MusicApplication, musicScript(path), MusicScriptTimeoutSeconds);
    // Runs whether or not the script succeeded: the launch itself worked, so later files skip it
    // and the notice comes down.
    noteLaunched(false, m_iTunesWasLaunched);
    if (report)
        return DQRemovalError{DQRemovalError::iTunesRemoveErrorDomain, DQRemovalError::RemoveFailedCode, *report};
    return std::nullopt;
}

std::optional<DQRemovalError> DQLibraryRemoval::removeFromPhotoLibrary(const QString &path, const QVariantMap &record)
{
    if (!launchIfNeeded(true, m_iPhotoWasLaunched))
        return DQRemovalError{DQRemovalError::iPhotoLaunchErrorDomain, DQRemovalError::LaunchFailedCode, {}};
    const bool useAdd = needsAddForm(record);
    const bool isVideo = record.value(DQMediaInfoRecord::PhotoIsMovie).toBool();
    std::optional<QVariantMap> report = trashPhoto(path, useAdd, isVideo);
    noteLaunched(true, m_iPhotoWasLaunched);
    // One retry, for this error number alone; the second report replaces the first, so a
    // successful retry counts as a plain success.
    if (report && report->value(DQRemovalError::ScriptErrorNumberKey).toInt() == TrashNotReachedErrorNumber) {
        DQLog::write(QStringLiteral("Received can't get trash error. Will try to recover by removing photo again."));
        report = trashPhoto(path, useAdd, isVideo);
    }
    if (report)
        return DQRemovalError{DQRemovalError::iPhotoRemoveErrorDomain, DQRemovalError::RemoveFailedCode, *report};
    // Reached only after the script succeeded, so a photo that failed is not recorded as removed.
    if (m_services.defaults)
        DQRemovedPhotos::append(*m_services.defaults, path);
    return std::nullopt;
}

QString DQLibraryRemoval::musicScript(const QString &path)
{
    // The path is filled in last: chained arg calls rescan text already inserted, so a file named
    // "a%2.mp3" would otherwise have its "%2" replaced by the timeout.
    return QStringLiteral("tell application \"%1\"\n"
                          "\twith timeout of %2 seconds\n"
                          "\t\trepeat with aTrack in (every file track of library playlist 1)\n"
                          "\t\t\tset trackPath to (POSIX path of (get location of aTrack)) as text\n"
                          "\t\t\tif trackPath is %3 then delete aTrack\n"
                          "\t\tend repeat\n"
                          "\tend timeout\n"
                          "end tell\n")
        .arg(MusicApplication)
        .arg(MusicScriptTimeoutSeconds)
        .arg(DQScriptHost::stringLiteral(path));
}

QString DQLibraryRemoval::photoScript(const QString &path, bool useAdd, bool isVideo)
{
    const QString literal = DQScriptHost::stringLiteral(path);
    // A single arg call replaces both %1 markers, so a video is matched by either path.
    const QString photo =
        isVideo ? QStringLiteral("(first photo whose image path is %1 or original path is %1)").arg(literal)
                : QStringLiteral("(first photo whose image path is %1)").arg(literal);
    const QString action = useAdd ? QStringLiteral("\t\tadd %1 to trash album\n").arg(photo)
                                  : QStringLiteral("\t\tselect photo library album\n"
                                                   "\t\tremove %1\n")
                                        .arg(photo);
    return QStringLiteral("tell application \"%1\"\n"
                          "\twith timeout of %2 seconds\n"
                          "%3"
                          "\tend timeout\n"
                          "end tell\n")
        .arg(PhotoApplication)
        .arg(PhotoScriptTimeoutSeconds)
        .arg(action);
}

bool DQLibraryRemoval::needsAddForm(const QVariantMap &record)
{
    const QString version = record.value(DQMediaInfoRecord::iPhotoVersion).toString();
    // "9.2.1" takes the add form, "9.3" and later the remove form; a record without a version
    // falls back to add.
    return version.isEmpty() ||
           BRVersionComparator::compareVersion(version, QStringLiteral("9.3")) == BRVersionComparator::OrderedAscending;
}

bool DQLibraryRemoval::launchIfNeeded(bool photoLibrary, const std::atomic<bool> &launched)
{
    // The flag is not set here but by noteLaunched after the script, so the notice shown below
    // stays up while the first script runs.
    if (launched.load(std::memory_order_acquire))
        return true;
    if (m_services.notice)
        m_services.notice(photoLibrary, true);
    const QString identifier = photoLibrary ? PhotoBundleIdentifier : MusicBundleIdentifier;
    // A missing launcher counts as a failed launch.
    if (m_services.launcher && m_services.launcher(identifier, true))
        return true;
    // The next file of this library shows the notice again and tries again; this one must not
    // leave it on the screen meanwhile.
    if (m_services.notice)
        m_services.notice(photoLibrary, false);
    return false;
}

void DQLibraryRemoval::noteLaunched(bool photoLibrary, std::atomic<bool> &launched)
{
    // The exchange lets just the first caller past, so later files do not take the notice down
    // again.
    if (launched.exchange(true, std::memory_order_acq_rel))
        return;
    if (m_services.notice)
        m_services.notice(photoLibrary, false);
}

std::optional<QVariantMap> DQLibraryRemoval::runScript(const QString &application, const QString &script,
                                                       int timeoutSeconds)
{
    // Shared with the callback, which may still run after this function has timed out and
    // returned; a local variable would be gone by then.
    auto pending = std::make_shared<PendingAnswer>();
    DQScriptHost &host = m_services.scriptHost ? *m_services.scriptHost : DQScriptHost::sharedHost();
    try {
        host.runScript(application, script, [pending](const DQScriptHost::Answer &answer) {
            {
                std::lock_guard lock(pending->mutex);
                pending->answer = answer;
            }
            pending->arrived.notify_all();
        });
    } catch (const std::exception &exception) {
        // This report carries a text and no error number; trashPhoto recognises it by its key.
        return QVariantMap{{DQRemovalError::ExceptionKey, QString::fromLocal8Bit(exception.what())}};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::unique_lock lock(pending->mutex);
    while (!pending->answer) {
        // Giving up ends the wait with the same report as a timeout, and neither stops the script
        // here. The answer is tested first, so one that arrives in the last slice still counts.
        if (std::chrono::steady_clock::now() >= deadline || (m_services.giveUp && m_services.giveUp()))
            return errorReport(TimedOutErrorNumber, QStringLiteral("The script timed out."));
        // Short slices, so that a removal being torn down is noticed soon.
        pending->arrived.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (pending->answer->succeeded)
        return std::nullopt;
    return errorReport(pending->answer->errorNumber, pending->answer->errorMessage);
}

std::optional<QVariantMap> DQLibraryRemoval::trashPhoto(const QString &path, bool useAdd, bool isVideo)
{
    const std::optional<QVariantMap> report =
        runScript(PhotoApplication, photoScript(path, useAdd, isVideo), PhotoScriptTimeoutSeconds);
    if (report && report->contains(DQRemovalError::ExceptionKey))
        DQLog::format(QStringLiteral("Exception occured while running Apple Script with iPhoto: %@"),
                      report->value(DQRemovalError::ExceptionKey).toString());
    return report;
}
