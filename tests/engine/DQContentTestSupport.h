#pragma once

#include "engine/DQEntryCheck.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "platform/DQPath.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Shared by the tests of signatures, content comparison and folder comparison.
namespace dqcontenttest {

// Bytes that differ from position to position, so a sample read at the wrong offset shows.
inline QByteArray patterned(qsizetype size, quint32 seed = 1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 12345u;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline QByteArray withByteChanged(QByteArray bytes, qsizetype offset)
{
    bytes[offset] = static_cast<char>(bytes.at(offset) ^ 0x5a);
    return bytes;
}

inline void makeFifo(const QString &path)
{
    ::mkfifo(DQPath::toNative(path).constData(), 0600);
}

inline void makeSymlink(const QString &target, const QString &link)
{
    ::symlink(DQPath::toNative(target).constData(), DQPath::toNative(link).constData());
}

// The identity (and size) the entry at path has now, as the walk records it.
inline DQFileIdentity identityOf(const QString &path, quint64 *size = nullptr)
{
    struct stat status = {};
    ::lstat(DQPath::toNative(path).constData(), &status);
    if (size)
        *size = static_cast<quint64>(status.st_size);
    return {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

// A scanned file as the walk would record it.
inline std::shared_ptr<DQFile> scannedFile(const QString &path, int type = DQNodeTypeOtherData)
{
    quint64 size = 0;
    const DQFileIdentity identity = identityOf(path, &size);
    auto file = DQFile::create(path, QString(), size);
    file->setFileIdentity(identity);
    file->setType(type);
    return file;
}

// A folder as the walk would record it, its children in name order (reversed: the other way).
inline std::shared_ptr<DQFolder> scannedFolder(const QString &path, bool reversed = false)
{
    auto folder = DQFolder::create(path, QString(), 0, 0);
    folder->setFileIdentity(identityOf(path));
    QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    if (reversed)
        std::reverse(entries.begin(), entries.end());
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            folder->addChildFile(scannedFolder(entry.filePath(), reversed));
            continue;
        }
        folder->addChildFile(scannedFile(entry.filePath()));
    }
    return folder;
}

// A folder and its files as the walk makes them: each file keeps its name beside the folder's
// shared path, and the folder node holds the files (which point back to it while it lives).
struct WalkedFolder
{
    std::shared_ptr<DQFolder> folder;
    std::vector<std::shared_ptr<DQFile>> files;
};

inline WalkedFolder walkedFolder(const QString &path, const QStringList &names)
{
    const auto walkedStatus = [](const QString &entry) {
        struct stat status = {};
        ::lstat(DQPath::toNative(entry).constData(), &status);
        return status;
    };
    WalkedFolder walked{DQFolder::create(path, QString(), 0, 0), {}};
    DQEntryCheck::recordWalked(*walked.folder, walkedStatus(path));
    const DQFolderPath shared(path);
    for (const QString &name : names) {
        const struct stat status = walkedStatus(shared.joined(name));
        const quint64 size = quint64(status.st_size);
        auto file = DQFile::createInFolder(shared, name, size, size);
        DQEntryCheck::recordWalked(*file, status);
        file->setType(DQNodeTypeOtherData);
        walked.folder->addChildFile(file);
        walked.files.push_back(std::move(file));
    }
    return walked;
}

// An application folder below the tree: its information file and an executable of its own.
inline QString writeApplication(dqtest::TempTree &tree, const QString &name, const QByteArray &plist,
                                const QByteArray &executable = {})
{
    tree.write(name + QStringLiteral("/Contents/Info.plist"), plist);
    if (!executable.isEmpty())
        tree.write(name + QStringLiteral("/Contents/MacOS/") + name.section(QLatin1Char('.'), 0, 0), executable);
    return tree.filePath(name);
}

// A scan that answers "stopped" from its stopFrom-th question on (1: at once); 0 never stops.
class StopSwitch : public DQNodeDelegate
{
public:
    explicit StopSwitch(int stopFrom = 0) : m_stopFrom(stopFrom) {}
    bool stopSignaturesComparing() const override { return m_stopFrom > 0 && ++m_asked >= m_stopFrom; }
    void never() { m_stopFrom = 0; }

private:
    int m_stopFrom;
    mutable int m_asked = 0;
};

// Counts the opens of files below one folder while it lives.
class OpenCounter
{
public:
    explicit OpenCounter(const QString &below)
    {
        DQRegularFile::setOpenObserverForTesting([this, below](const QString &path) {
            if (path.startsWith(below))
                ++m_count;
        });
    }
    ~OpenCounter() { DQRegularFile::setOpenObserverForTesting({}); }
    OpenCounter(const OpenCounter &) = delete;
    OpenCounter &operator=(const OpenCounter &) = delete;
    int count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
};

} // namespace dqcontenttest
