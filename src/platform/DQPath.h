#pragma once

#include <QString>
#include <QStringList>

// Path texts handled the way the desktop's file APIs handle them. These are plain string
// operations: nothing here touches the disk except expandingTilde's user lookup.
class DQPath
{
public:
    // "/a/b/" -> "b", "/" -> "/", "" -> "".
    static QString lastPathComponent(const QString &path);
    // "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "".
    static QString deletingLastPathComponent(const QString &path);
    // The last component's text after its last dot. A leading dot (or a leading run of dots)
    // never starts an extension: ".bashrc" -> "", "..x" -> "", "a.tar.gz" -> "gz", "a." -> "".
    static QString pathExtension(const QString &path);
    // The path without its extension (and without a trailing slash); unchanged when it has none.
    static QString deletingPathExtension(const QString &path);
    // Joins with exactly one slash between the parts; no trailing slash.
    static QString appendingPathComponent(const QString &path, const QString &component);
    // "a" + "txt" -> "a.txt"; the path is answered unchanged when there is no name to extend
    // or the extension is empty or holds a slash.
    static QString appendingPathExtension(const QString &path, const QString &extension);
    // "/a/b/" -> {"/", "a", "b"}; "a//b" -> {"a", "b"}.
    static QStringList pathComponents(const QString &path);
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
