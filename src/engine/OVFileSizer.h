#pragma once

#include <QString>
#include <QUrl>

#include <fts.h>
#include <sys/stat.h>

// How much room files and folder trees take on disk, and a second size text for them.
//
// Two ways to weigh one entry, chosen process-wide by returnUncompressedFileSize():
//   NO (the standing mode): the space allocated to it, st_blocks * 512 bytes, which is what
//      "size on disk" means on Linux (sparse files weigh what they hold, folders their blocks);
//   YES: its logical size rounded up to whole preferred blocks (st_blksize), as if it were stored
//      without holes or compression; folders weigh nothing in this mode.
// Walks are physical: symbolic links are weighed as links, never followed.
//
// All members are static and safe from any thread; the stop list has its own lock, so
// stopScanningForPath() may come from another thread while itemSizeAtPathAbleToStop() walks.
class OVFileSizer
{
public:
    OVFileSizer() = delete;

    static bool returnUncompressedFileSize();
    static void setReturnUncompressedFileSize(bool uncompressed);

    // One entry of an fts walk, from the status the walk already holds. A hard-linked file weighs
    // its full blocks in each of its names: the walk that owns the tree knows the identities and
    // leaves out repeats itself. Cycles and entries without status (logged) weigh 0.
    static quint64 itemSizeWithFTSEntry(const FTSENT *entry);
    // The same for an entry whose status a walk took (lstat: a link weighs itself).
    static quint64 itemSizeWithStatus(const struct stat &status);

    // A whole file or folder tree; a file with several hard links inside the tree counts once.
    // 0 for an empty path or a walk that cannot be opened.
    static quint64 itemSizeAtPath(const QString &path);
    static quint64 itemSizeAtURL(const QUrl &url);

    // The same, given up (answering 0) as soon as stopScanningForPath() names this path; the
    // request is used up by the walk that notices it.
    static quint64 itemSizeAtPathAbleToStop(const QString &path);
    static void stopScanningForPath(const QString &path);
    static void restorePathsToBeStopped();

    // "1.5 MB"-style text with a no-break space: unit K up to P, in powers of 1000 or 1024, as many
    // decimals as the unit's index (K 0, M 1, G 2, ...), rounded half to even.
    static QString displayItemSizeFromSize(quint64 size, bool base2);
    static QString displayItemSizeFromSize(quint64 size);
    static QString displayItemSizeFromSizeInBase2(quint64 size);
    static QString displayItemSizeAtPath(const QString &path);
    // The number part alone (base 10; the zero text for 0) and the unit part alone (base 10;
    // empty for 0).
    static QString displayItemSizeNumberFromSize(quint64 size);
    static QString displayItemSizeDimensionFromSize(quint64 size);

private:
    static quint64 walkTree(const QString &path, bool ableToStop);
    static bool takeStopRequest(const QString &path);
};
