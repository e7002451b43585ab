/*
 * Adds up what files and folder trees occupy and turns byte counts into text. Every path or URL
 * request ends in one fts walk, which adds a value per entry under the process-wide size mode and
 * can be given up between entries when its path stands on the shared stop list. The mode is an
 * atomic and the list sits behind a mutex, so other threads may change either during a walk. The
 * text functions pick a unit by repeated integer division, then join the number and the localized
 * unit, with zero handled apart.
 */
#include "engine/OVFileSizer.h"

#include "engine/DQFileIdentity.h"
#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QMutex>
#include <QStringList>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>

namespace {

// No environment lookups: the block size is fixed, so nothing here touches the process
// environment from a worker thread.
constexpr quint64 blockSize = 512;

// Read afresh for every entry, so a switch during a walk applies to the entries still to come and
// the sum then mixes both modes.
std::atomic<bool> uncompressedFileSize{false};

QMutex &stopListMutex()
{
    static QMutex mutex;
    return mutex;
}

// Hold stopListMutex() around each use of the returned reference; the list itself does no locking.
QStringList &stopList()
{
    static QStringList list;
    return list;
}

constexpr std::array<quint64, 5> base10Units{1000ULL, 1000000ULL, 1000000000ULL, 1000000000000ULL, 1000000000000000ULL};
constexpr std::array<quint64, 5> base2Units{1024ULL, 1048576ULL, 1073741824ULL, 1099511627776ULL, 1125899906842624ULL};
constexpr std::array<char, 5> unitLetters{'K', 'M', 'G', 'T', 'P'};
const QChar noBreakSpace(0x00A0);

// The no-break space is part of the lookup key, so a translation table has to spell the key with
// it too.
QString zeroText()
{
    return DQLocalizedStrings::localizedString(QStringLiteral("Zero") + noBreakSpace + QStringLiteral("KB"));
}

// Rounding up example: 5000 bytes with 4096-byte preferred blocks give (5000 + 4095) / 4096 = 2
// blocks, so 8192. In the other mode, 8 allocated blocks give 8 * 512 = 4096.
quint64 entryValue(const struct stat &status)
{
    if (uncompressedFileSize.load(std::memory_order_relaxed)) {
        if (S_ISDIR(status.st_mode) || status.st_size <= 0)
            return 0;
        const quint64 size = quint64(status.st_size);
        // Falls back to 1 so that the division below never sees zero; the size then stays as it
        // is.
        const quint64 preferred = status.st_blksize > 0 ? quint64(status.st_blksize) : 1;
        return (size + preferred - 1) / preferred * preferred;
    }
    return status.st_blocks > 0 ? quint64(status.st_blocks) * blockSize : 0;
}

void logUnreadable(const FTSENT *entry)
{
    const int error = entry->fts_errno;
    DQLog::format(QStringLiteral("%s: %s"), DQPath::fromNative(entry->fts_path, qsizetype(entry->fts_pathlen)),
                  error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no status"));
}

// Whether the entry carries no usable status: it is logged and weighs nothing.
bool isUnreadable(const FTSENT *entry)
{
    switch (entry->fts_info) {
    case FTS_DNR:
    case FTS_ERR:
    case FTS_NS:
    case FTS_NSOK:
        return true;
    default:
        return entry->fts_statp == nullptr;
    }
}

struct Unit
{
    int index = 0;
    double value = 0;
};

// Climbs while the next larger unit still goes into the size at least once, and stops at P. In
// base 10, 1500000 passes M (1) but not G (0), giving index 1 and value 1.5. Sizes below the first
// unit stay at index 0 as a fraction: 500 gives 0.5.
Unit unitFor(quint64 size, bool base2)
{
    const auto &table = base2 ? base2Units : base10Units;
    int index = 0;
    while (index + 1 < int(table.size()) && size / table[size_t(index) + 1] != 0)
        ++index;
    return {index, double(size) / double(table[size_t(index)])};
}

QString numberText(const Unit &unit)
{
    return DQSizeText::formatNumber(unit.value, unit.index, DQSizeText::Rounding::HalfEven);
}

QString unitText(const Unit &unit)
{
    return DQLocalizedStrings::localizedString(QString(QLatin1Char(unitLetters[size_t(unit.index)])) +
                                               QLatin1Char('B'));
}

} // namespace

bool OVFileSizer::returnUncompressedFileSize()
{
    return uncompressedFileSize.load();
}

void OVFileSizer::setReturnUncompressedFileSize(bool uncompressed)
{
    uncompressedFileSize.store(uncompressed);
}

// An fts walk reports a readable folder twice, before and after its contents, and both entries are
// weighed here. A caller that sums has to pick one of the two, as walkTree() does.
quint64 OVFileSizer::itemSizeWithFTSEntry(const FTSENT *entry)
{
    if (!entry || entry->fts_info == FTS_DC)
        return 0;
    if (isUnreadable(entry)) {
        logUnreadable(entry);
        return 0;
    }
    return itemSizeWithStatus(*entry->fts_statp);
}

quint64 OVFileSizer::itemSizeWithStatus(const struct stat &status)
{
    return entryValue(status);
}

quint64 OVFileSizer::itemSizeAtPath(const QString &path)
{
    return walkTree(path, false);
}

quint64 OVFileSizer::itemSizeAtURL(const QUrl &url)
{
    return itemSizeAtPath(DQPath::fromFileURL(url));
}

quint64 OVFileSizer::itemSizeAtPathAbleToStop(const QString &path)
{
    return walkTree(path, true);
}

// The text must equal the path given to the walk, since matching is plain string comparison. A
// request made before the walk starts stays listed and stops it at its first check.
void OVFileSizer::stopScanningForPath(const QString &path)
{
    if (path.isNull())
        return;
    QMutexLocker lock(&stopListMutex());
    if (!stopList().contains(path))
        stopList().append(path);
}

void OVFileSizer::restorePathsToBeStopped()
{
    QMutexLocker lock(&stopListMutex());
    stopList().clear();
}

// Tests and removes under one lock, so one request ends one walk. As the list holds no duplicates,
// removing a single match is enough.
bool OVFileSizer::takeStopRequest(const QString &path)
{
    QMutexLocker lock(&stopListMutex());
    return stopList().removeOne(path);
}

quint64 OVFileSizer::walkTree(const QString &path, bool ableToStop)
{
    if (path.isEmpty())
        return 0;

    QByteArray nativePath = DQPath::toNative(path);
    // fts_open() wants a null-terminated array of writable strings, hence the named, non-const
    // byte array.
    char *roots[] = {nativePath.data(), nullptr};
    // FTS_NOCHDIR keeps fts from changing the working directory, which all threads of the process
    // share.
    FTS *walk = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) {
        DQLog::format(QStringLiteral("Error openning file %@"), path);
        return 0;
    }

    // Hard links are the same bytes under several names: weigh each identity once per walk, so a
    // folder holding a file and its link weighs what the file weighs (not nothing, and not twice).
    std::unordered_set<DQFileIdentity> linkedFilesSeen;
    quint64 total = 0;
    bool stopped = false;
    for (;;) {
        // Checked before each read, so a stop takes effect within one entry; only stoppable walks
        // pay for the lock or use up a request.
        if (ableToStop && takeStopRequest(path)) {
            stopped = true;
            break;
        }
        const FTSENT *entry = fts_read(walk);
        if (!entry)
            break;
        if (entry->fts_info == FTS_DC || entry->fts_info == FTS_D)
            continue; // a folder is weighed once, after its contents
        if (isUnreadable(entry)) {
            logUnreadable(entry);
            continue;
        }
        const struct stat &status = *entry->fts_statp;
        // Folders are left out because their link count may reflect subfolders, not other names.
        // Files with a single link skip the set, which keeps it small. The device is part of the
        // identity because inode numbers are unique only within one file system.
        if (!S_ISDIR(status.st_mode) && status.st_nlink > 1 &&
            !linkedFilesSeen.insert(DQFileIdentity{quint64(status.st_dev), quint64(status.st_ino)}).second)
            continue;
        total += entryValue(status);
    }

    if (fts_close(walk) != 0)
        DQLog::format(QStringLiteral("fts_close exception = %@"), QString::fromLocal8Bit(std::strerror(errno)));
    // A partial sum is never returned for a stopped walk, so the caller can't tell it from an
    // empty tree by the number alone.
    return stopped ? 0 : total;
}

QString OVFileSizer::displayItemSizeFromSize(quint64 size, bool base2)
{
    if (size == 0)
        return zeroText();
    const Unit unit = unitFor(size, base2);
    return numberText(unit) + noBreakSpace + unitText(unit);
}

QString OVFileSizer::displayItemSizeFromSize(quint64 size)
{
    return displayItemSizeFromSize(size, false);
}

QString OVFileSizer::displayItemSizeFromSizeInBase2(quint64 size)
{
    return displayItemSizeFromSize(size, true);
}

QString OVFileSizer::displayItemSizeAtPath(const QString &path)
{
    return displayItemSizeFromSize(itemSizeAtPath(path));
}

QString OVFileSizer::displayItemSizeNumberFromSize(quint64 size)
{
    if (size == 0)
        return zeroText();
    return numberText(unitFor(size, false));
}

QString OVFileSizer::displayItemSizeDimensionFromSize(quint64 size)
{
    // The number part already carries the whole zero text, unit included, so a unit here would
    // show twice when both are put side by side.
    if (size == 0)
        return QString();
    return unitText(unitFor(size, false));
}
