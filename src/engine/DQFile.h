#pragma once

#include "engine/DQNode.h"
#include "engine/DQPathComponent.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <optional>

class DQFolder;
class DQGroup;

// A scanned file. Besides what every node has it carries the removal marks, how it got marked,
// its place in the tree (parent folder, enclosing typed folder, group) and the values shown for
// it: the media-library record and the display path.
//
// wasRemoved is an announced value (see DQNode). needToRemove is announced only when it changes on
// the main thread: changed on another thread (the marking queue) it is published by the changer in
// one batch, without waiting, as the affected groups' "filesToRemoveCount" notices on the main
// thread, after which views read the members' marks. The other flags are plain: one thread at a
// time writes them. The display values are made on the first request on whichever
// thread asks, outside any lock, and the first one made is kept and handed to every caller.
class DQFile : public DQNode
{
protected:
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<DQFile> create(const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk);
    static std::shared_ptr<DQFile> create(const QString &path, const QString &name, quint64 size);
    // A walked file: the path of the folder it lies in (shared with the folder's other entries)
    // and its own name, which together make its path.
    static std::shared_ptr<DQFile> createInFolder(const DQFolderPath &folder, const QString &fileName, quint64 size,
                                                  quint64 sizeOnDisk);

    DQFile(Passkey, const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk);
    ~DQFile() override;

    // The stored type, or the file's classification when none is stored yet. An unknown result (0)
    // is not stored, so the file is classified again on the next request.
    int type() const override;

    bool removeForbidden() const { return flag(FlagRemoveForbidden); }
    virtual void setRemoveForbidden(bool removeForbidden);
    bool ignore() const { return flag(FlagIgnore); }
    virtual void setIgnore(bool ignore);

    // Announces "needToRemove" only when the value changes, and only on the main thread.
    bool needToRemove() const;
    void setNeedToRemove(bool needToRemove);
    // Announces "wasRemoved" on every set.
    bool wasRemoved() const;
    void setWasRemoved(bool wasRemoved);

    // The last display path was built from raw path components; it is rebuilt on the next request.
    bool pathComponentsCorrupted() const { return flag(FlagPathComponentsCorrupted); }
    void setPathComponentsCorrupted(bool corrupted) { setFlag(FlagPathComponentsCorrupted, corrupted); }
    bool tempRemoveForbidden() const { return flag(FlagTempRemoveForbidden); }
    void setTempRemoveForbidden(bool forbidden) { setFlag(FlagTempRemoveForbidden, forbidden); }
    bool wasRemovedOutside() const { return flag(FlagWasRemovedOutside); }
    void setWasRemovedOutside(bool removed) { setFlag(FlagWasRemovedOutside, removed); }

    // A DQSelectionType code.
    int selectionType() const;
    void setSelectionType(int selectionType);
    QString stringSelectionType() const;
    static QString stringForSelectionType(int selectionType);

    // Data that finds the file again: made once, on the first request, and kept. See DQFile.cpp
    // for the encoding. A file due a bookmark (a group member) has it made before its path in the
    // model changes, so that it records where the walk found the file; until then it costs nothing.
    QByteArray getBookMarkData() const;
    void setBookmarkDue() { setFlag(FlagBookmarkDue, true); }

    std::shared_ptr<DQFolder> parentFolder() const { return m_parentFolder.lock(); }
    void setParentFolder(const std::shared_ptr<DQFolder> &folder);
    std::shared_ptr<DQGroup> parentGroup() const;
    void setParentGroup(const std::shared_ptr<DQGroup> &group);

    // The display name: the last path component without its extension.
    virtual QString title() const;

    // Status-change and modification times of the file system entry, seconds since 1970.
    qint64 statCTime() const { return secondsOf(m_statCTimeNs); }
    void setStatCTime(qint64 seconds) { m_statCTimeNs = seconds * nanosecondsPerSecond; }
    qint64 statMTime() const { return secondsOf(m_statMTimeNs); }
    void setStatMTime(qint64 seconds) { m_statMTimeNs = seconds * nanosecondsPerSecond; }
    // The same times to the nanosecond, as the walk read them: a file rewritten within the second
    // it was read in still shows as changed.
    qint64 statCTimeNanoseconds() const { return m_statCTimeNs; }
    qint64 statMTimeNanoseconds() const { return m_statMTimeNs; }
    void setStatTimesNanoseconds(qint64 changeTime, qint64 modificationTime)
    {
        m_statCTimeNs = changeTime;
        m_statMTimeNs = modificationTime;
    }
    QDateTime creationDate() const override;
    QDateTime modifiedDate() const override;

    // The nearest enclosing typed folder (application, library, document or movie package). Kept
    // in the file's extras: on this desktop few files lie in one.
    std::shared_ptr<DQNode> rootFolder() const;
    void setRootFolder(std::shared_ptr<DQNode> rootFolder);

    // The media-library record (a DQMediaInfoRecord) when the file lies in a photo or music library;
    // empty otherwise.
    QVariantMap info() const;

    // The display path (see DQPathComponentsBuilder); asked only of members of a group.
    QList<DQPathComponent> pathComponents() const;
    QList<DQPathComponent> displayElements() const;
    std::optional<DQPathComponent> parentFolderPathComponent() const;
    QUrl relativePathURL() const;

    QUrl pathURL() const;

    // Same content (see DQContentComparison).
    virtual bool isDuplicateOf(const DQNode &other) const;

protected:
    void pathWillChange() override;

private:
    struct FileExtras;
    struct DisplayValues;
    FileExtras &fileExtras() const;
    FileExtras *existingFileExtras() const;
    DisplayValues &displayValues() const;

    std::weak_ptr<DQFolder> m_parentFolder;
    static constexpr qint64 nanosecondsPerSecond = 1000000000;
    // Rounded down, also before 1970.
    static qint64 secondsOf(qint64 nanoseconds)
    {
        return nanoseconds >= 0 ? nanoseconds / nanosecondsPerSecond
                                : -((-nanoseconds + nanosecondsPerSecond - 1) / nanosecondsPerSecond);
    }

    qint64 m_statCTimeNs = 0;
    qint64 m_statMTimeNs = 0;
};
