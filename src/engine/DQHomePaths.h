#pragma once

#include <QString>

// Paths around the user's real home folder. In a sandboxed run the process's $HOME points into
// a container, while the folders the user means (and the Mac-layout "Library" copied along
// with a user's data) live under the home recorded in the user database.
class DQHomePaths
{
public:
    // The home folder of the current user id in the user database (not $HOME).
    static QString realHomeDirectory();

    // Whether $HOME differs from the real home. Decided on the first call and kept for the
    // process, so a scan never sees the answer change halfway through.
    static bool isRunningSandboxed();

    // "<real home>/Library", lower-cased, for case-insensitive prefix tests of the exclusion rules.
    static QString userLibraryPathLowercase();
    // "<real home>/Library/Mail Downloads".
    static QString mailDownloadsPath();
    // "<real home>/Library/Containers/com.apple.mail/Data/Library/Mail Downloads".
    static QString containerMailDownloadsPath();
    // "<real home>/Library/Containers/<identifier>/Data"; an empty identifier means our own.
    static QString containerDataPathForBundleIdentifier(const QString &bundleIdentifier = QString());
};
