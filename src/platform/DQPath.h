#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

// Path texts handled the way the desktop's file APIs handle them. These are plain string
// operations: nothing here touches the disk except expandingTilde's user lookup.
class DQPath
{
public:
    // File names on Linux are bytes, and many are not valid UTF-8 (Latin-1 names from old disks
    // and archives, names cut in the middle of a character). A scanned path is kept as the text
    // fromNative makes of its bytes, and toNative gives those exact bytes back for every call into
    // the system; never hand such a path to Qt's own file classes, which re-encode it lossily.
    //
    // fromNative decodes UTF-8; every byte that is not part of a valid, shortest-form sequence
    // (a stray continuation byte, an overlong form, an encoded surrogate, a code point above
    // U+10FFFF, a sequence cut short) becomes the lone surrogate U+DC00 + byte, as Python's
    // "surrogateescape" does. Valid UTF-8 gives what QString::fromUtf8 gives, except that a leading
    // U+FEFF is kept: fromUtf8 drops it, and with it the first three bytes of the name.
    static QString fromNative(const char *bytes, qsizetype length);
    static QString fromNative(const QByteArray &bytes);
    // The inverse: a lone surrogate U+DC80..U+DCFF becomes its byte, everything else UTF-8 (any
    // other lone surrogate in its three-byte form, which only a hand-made text can hold).
    static QByteArray toNative(const QString &path);
    // The path for the eye: each escaped byte shown as U+FFFD, everything else as it is.
    static QString displayForm(const QString &path);

    // A file URL carrying the path's native bytes, percent-encoded; equal to QUrl::fromLocalFile
    // for a valid UTF-8 path. Empty for an empty path.
    static QUrl fileURL(const QString &path);
    // The path a file URL names, its percent-encoded bytes read with fromNative; empty for any
    // other scheme and for a host other than this machine (none or "localhost").
    static QString fromFileURL(const QUrl &url);

    // "/a/b/" -> "b", "/" -> "/", "" -> "".
    static QString lastPathComponent(const QString &path);
    // "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "".
    static QString deletingLastPathComponent(const QString &path);
    // The last component's text after its last dot. A leading dot (or a leading run of dots)
    // never starts an extension: ".bashrc" -> "", "..x" -> "", "a.tar.gz" -> "gz", "a." -> "".
    static QString pathExtension(const QString &path);
    // The path without its extension (and without a trailing slash); unchanged when it has none.
    static QString deletingPathExtension(const QString &path);
    // The same two answers for one name held as Latin-1 text, without making a string: the
    // extension as a view into name, and the length of name without it (and its dot). Nothing
    // when the text holds a slash, which only the two functions above take apart rightly.
    struct NameExtension
    {
        QLatin1StringView extension;
        qsizetype stemLength = 0;
    };
    static std::optional<NameExtension> nameExtension(QLatin1StringView name);
    // Joins with exactly one slash between the parts; no trailing slash.
    static QString appendingPathComponent(const QString &path, const QString &component);
    // "a" + "txt" -> "a.txt"; the path is answered unchanged when there is no name to extend
    // or the extension is empty or holds a slash.
    static QString appendingPathExtension(const QString &path, const QString &extension);
    // "/a/b/" -> {"/", "a", "b"}; "a//b" -> {"a", "b"}.
    static QStringList pathComponents(const QString &path);
    // The same components read in place, for code that looks at many paths: how many there are,
    // the one at index (a null view past the last), and the index of the first one at which two
    // paths differ among those both have (-1 when one path's components start the other's).
    static qsizetype pathComponentsCount(QStringView path);
    static QStringView pathComponentAt(QStringView path, qsizetype index);
    static qsizetype firstDifferingComponent(QStringView path, QStringView other);
    // True when path equals parent or lies below it on a "/" boundary ("/a/bc" is not inside
    // "/a/b"). Trailing slashes are ignored; the parent "/" holds every absolute path.
    // Plain, case-sensitive text comparison.
    static bool isSubpath(const QString &path, const QString &parent);
    // "~" and "~/x" with the real home folder, "~user/x" with that user's home; anything else,
    // and an unknown user, unchanged.
    static QString expandingTilde(const QString &path);
    // Collapses "//", "." and ".." and drops a trailing slash; symbolic links are not resolved.
    static QString standardized(const QString &path);
};
