#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <sys/stat.h>

class QFile;

// The file-system questions the program asks about paths it found on disk, asked with the paths'
// native bytes (DQPath::toNative). Qt's file classes re-encode a path as UTF-8, and so reach
// another file, or none, whenever a name is not valid UTF-8; these reach the one that was found.
// All members are static and safe from any thread.
class DQFileSystem
{
public:
    DQFileSystem() = delete;

    enum class Links { Follow, DoNotFollow };

    // stat (Follow) or lstat; none when nothing is there or it cannot be reached.
    static std::optional<struct stat> status(const QString &path, Links links);
    static bool exists(const QString &path, Links links);
    static bool isDirectory(const QString &path, Links links);
    static bool isRegularFile(const QString &path, Links links);

    // Opens the file read-only into `file`, which then owns the descriptor. False, with the system's
    // reason in *error when given, when it cannot be opened.
    static bool openForReading(QFile &file, const QString &path, QString *error = nullptr);

    // The path with every symbolic link resolved (realpath); none when it cannot be resolved (it,
    // or a folder above it, does not exist or cannot be searched).
    static std::optional<QString> resolvedPath(const QString &path);

    struct Volume
    {
        QString mountPoint;
        QByteArray type; // as the mount table names it: "ext4", "nfs4", "fuse.sshfs", ...
    };
    // The mounted volume holding the path, its symbolic links resolved; none when the path cannot be
    // resolved (it does not exist).
    static std::optional<Volume> volumeOf(const QString &path);
    // The same against a mount table read before, for many paths at once.
    static QList<Volume> mountedVolumes();
    static std::optional<Volume> volumeOf(const QString &path, const QList<Volume> &volumes);
};
