#pragma once

#include <QString>

// Workspace facts: whether a path is on a local volume, the per-user folders the auto-selection
// lists start with, and the user's preferred languages for links to the maker's site.
class DQWorkspaceAdditions
{
public:
    DQWorkspaceAdditions() = delete;

    // True only when the volume holding the path is a local file system and could be looked up.
    static bool isLocalPath(const QString &path);

    // Folders below the real home of the login user (from the user database, not $HOME).
    static QString userApplicationsFolderPath(); // ~/Applications
    static QString userDownloadsFolderPath();    // ~/Downloads
    static QString mailDownloadsFolder();        // ~/Library/Mail Downloads
    static QString
    mailDownloadsFolderInMailContainer(); // ~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads

    // Up to three preferred languages joined by ",": those of the user default "AppleLanguages"
    // when it is set, otherwise the system's interface languages. Empty when the list is empty.
    static QString preferredLanguages();
};
