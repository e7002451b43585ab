#pragma once

// Files and folders named by raw bytes, for the tests of names that are not valid UTF-8. They are
// made with POSIX calls, since Qt's file classes cannot name them; each helper answers the path as
// the program keeps it (DQPath::fromNative of its bytes).

#include "platform/DQPath.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dqtest {

// The native bytes of a path below the tree.
inline QByteArray nativePath(const TempTree &tree, const QByteArray &relative)
{
    return DQPath::toNative(tree.path()) + '/' + relative;
}

// Writes a file at the relative bytes; its folders must exist.
inline QString writeNative(const TempTree &tree, const QByteArray &relative, const QByteArray &content)
{
    const QByteArray path = nativePath(tree, relative);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != ssize_t(content.size()))
        qFatal("cannot write fixture %s", path.toHex().constData());
    ::close(fd);
    return DQPath::fromNative(path);
}

inline QString mkdirNative(const TempTree &tree, const QByteArray &relative)
{
    const QByteArray path = nativePath(tree, relative);
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot make fixture folder %s", path.toHex().constData());
    return DQPath::fromNative(path);
}

// A symbolic link at the relative bytes whose content is target, as given.
inline QString symlinkNative(const TempTree &tree, const QByteArray &target, const QByteArray &relative)
{
    const QByteArray path = nativePath(tree, relative);
    if (::symlink(target.constData(), path.constData()) != 0)
        qFatal("cannot make fixture link %s", path.toHex().constData());
    return DQPath::fromNative(path);
}

} // namespace dqtest
