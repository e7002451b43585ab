/*
 * Decides whether a path's icon is a named image or the workspace icon of the path itself. The
 * shorter call supplies the running process's sandbox flag and framework version, then leaves the
 * choice to the longer one, which compares the path with the home folder and a fixed table of its
 * subfolders.
 */
#include "engine/DQSandboxIcons.h"

#include "platform/DQFrameworkVersion.h"

#include "engine/DQHomePaths.h"

#include <cmath>

namespace {

constexpr double kLastVersionWithoutSandboxIcons = 1265.0;

struct FolderImage
{
    const char *subfolder; // empty: the home folder itself
    const char *imageName;
};

constexpr FolderImage kFolderImages[] = {
    {"", "HomeFolderIcon"},           {"Documents", "DocumentsFolderIcon"},       {"Music", "MusicFolderIcon"},
    {"Movies", "MovieFolderIcon"},    {"Pictures", "PicturesFolderIcon"},         {"Downloads", "DownloadsFolder"},
    {"Desktop", "DesktopFolderIcon"}, {"Applications", "ApplicationsFolderIcon"}, {"Public", "PublicFolderIcon"},
    {"Sites", "SitesFolderIcon"},
};

} // namespace

DQIconSource DQSandboxIcons::iconSourceForFileUnderSandboxing(const QString &path)
{
    return iconSourceForFile(path, DQHomePaths::isRunningSandboxed(), DQFrameworkVersion::appKitVersionNumber());
}

DQIconSource DQSandboxIcons::iconSourceForFile(const QString &path, bool sandboxed, double frameworkVersion)
{
    // The floor lets a fractional version such as 1265.21 count as 1265; 1266.0 goes to the
    // workspace icon.
    if (sandboxed && std::floor(frameworkVersion) <= kLastVersionWithoutSandboxIcons) {
        const QString home = DQHomePaths::realHomeDirectory();
        for (const FolderImage &entry : kFolderImages) {
            const QString subfolder = QString::fromLatin1(entry.subfolder);
            const QString folder = subfolder.isEmpty() ? home : home + QLatin1Char('/') + subfolder;
            // Only the folder's exact path matches: an item inside it, or a trailing slash, falls
            // through.
            if (path == folder)
                return {QString::fromLatin1(entry.imageName), QString()};
        }
    }
    return {QString(), path};
}
