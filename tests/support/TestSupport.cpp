/*
 * Gives the tests their waiting loops, a descriptor count, fixture paths and a temporary folder
 * tree. Both loops serve the main thread's events in short turns, so queued work goes on while a
 * test waits. The tree resolves relative names against one temporary folder and empties it before
 * that folder is removed.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <ftw.h>

namespace dqtest {

bool spinUntil(const std::function<bool()> &predicate, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!predicate()) {
        // The predicate is asked once more, since it may have come true after the last check.
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // A short sleep keeps the loop from using a whole core when no events are waiting.
        QThread::usleep(200);
    }
    return true;
}

int openDescriptorCount()
{
    // Listing the folder needs a descriptor of its own, so compare two counts rather than rely on
    // one.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

void spinFor(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QThread::usleep(200);
    }
}

QString fixturePath(const QString &relative)
{
    return QString::fromUtf8(DUPLIQA_TEST_SOURCE_DIR "/") + relative;
}

TempTree::TempTree()
{
    m_dir.setAutoRemove(true);
}

TempTree::~TempTree()
{
    // Entries whose names are not UTF-8 go first, with POSIX calls: QTemporaryDir's own removal
    // cannot name them and would leave them behind.
    const auto removeBelowRoot = [](const char *path, const struct stat *, int, FTW *position) {
        // Contents are visited before their folder, so each folder is empty when its turn comes.
        // Level 0 is the root, left for QTemporaryDir. Links are removed, not followed, and a
        // failed removal ends the walk.
        return position->level == 0 ? 0 : std::remove(path);
    };
    ::nftw(QFile::encodeName(m_dir.path()).constData(), removeBelowRoot, 16, FTW_DEPTH | FTW_PHYS);
}

QString TempTree::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString TempTree::write(const QString &relative, const QByteArray &content)
{
    const QString full = filePath(relative);
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(full));
    file.write(content);
    return full;
}

QString TempTree::mkdir(const QString &relative)
{
    const QString full = filePath(relative);
    QDir().mkpath(full);
    return full;
}

} // namespace dqtest
