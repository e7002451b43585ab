#pragma once

#include <QString>

// Tells whether a photo library's XML file changed since the program last looked at it.
//
// The "stamp" of a file is the text of its modification date ("2026-12-18 10:00:00 +0000"), the
// empty text when the date cannot be read. The stamps seen last are kept in the user default
// "iPhotoLibraryHashes" (XML path -> stamp), so the answer carries over between launches. The
// name says "MD5" for history; nothing is hashed, a date is cheap and enough to see a rewrite.
//
// Safe from any thread: the read-modify-write of the stored dictionary runs under one lock.
class DQD5LibrariesHasher
{
public:
    DQD5LibrariesHasher() = delete;

    // The file's current stamp; records it under the path in "iPhotoLibraryHashes".
    static QString MD5HashFromFile(const QString &path);

    // True when no stamp was recorded for the path before (or no dictionary at all) or the recorded
    // one differs from the current stamp. Records the current stamp, so asking twice about an
    // unchanged file answers false the second time.
    static bool libraryDidChangeFromLastScan(const QString &path);

    // The stamp text of a file without recording it.
    static QString stampOfFile(const QString &path);
};
