#pragma once

#include "engine/DQNode.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One set of files, or of folders, that the scan found identical. The group is a node whose
// children are its members: it holds them strongly, each member points back at it weakly.
//
// Threads: the scan's worker creates and fills a group; afterwards the main thread reads it and
// auto-selection, the result store and the removal loop change it from their queues.
// "autocollected", "childrenCount" and "totalSize" are stored under the group's lock and announced
// on the main thread around the store (the changer waits); "filesToRemoveCount" is announced the
// same way. The lock is never held while a notice goes out, so the main thread never waits for a
// changer that waits for it.
class DQGroup : public DQNode
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    // A group with the first member added; allFilesForbidden then follows that member alone.
    static std::shared_ptr<DQGroup> create(std::shared_ptr<DQFile> first);

    explicit DQGroup(Passkey);
    ~DQGroup() override;

    // Adds a member: marks it ignored (it takes no further part in the search), makes its bookmark,
    // points it here, appends it and adds its size on disk to the total. anotherFollows says that
    // the caller adds another member right after this one, before anyone looks at the group: a
    // name that member would replace is then not worked out.
    void addFile(const std::shared_ptr<DQFile> &file, bool anotherFollows = false);
    // Takes a member out with every notice and clears its parentGroup. A file that is not a member
    // is left alone.
    void removeFile(const std::shared_ptr<DQFile> &file);
    // The same without a "childrenCount" notice; the file keeps its parentGroup. The result store
    // drops members this way while the views are about to be given a new list anyway.
    void removeFileSilently(const std::shared_ptr<DQFile> &file);
    // Takes name, type, sizes, signature and the removal permission from a new member.
    void analyseFileData(const DQFile &file);
    // Whether a member with these flags makes a group removable after all (allFilesForbidden off).
    static bool memberMakesGroupRemovable(bool removeForbidden, int rootFolderType);

    bool single() const { return childrenCount() < 2; }
    // The category (a DQMetaGroupID) of the group's node type.
    int metaGroupType() const;
    static int metaGroupTypeForNodeType(int nodeType);

    // Groups sort by their keys, never by themselves: any two compare as the same.
    int compare(const DQGroup &) const { return 0; }
    int caseInsensitiveCompare(const DQGroup &) const { return 0; }

    // The first member's path; empty for a group without members.
    QString path() const override;
    // The file URL of path(); empty for a group without members.
    QUrl pathURL() const;

    // The file-URL text of the folder above the members' deepest shared folder ("file:///Users/"
    // for members below /Users/me/A and /Users/me/B). Computed once; empty without members.
    QString basePathForFiles() const;
    // The members' deepest shared folder as a plain path. Computed once; empty without members.
    QString commonPath() const;
    // The keys the groups table orders names and common paths by: localized, ignoring case; two
    // keys compare as their texts do when compared as unsigned bytes (a shorter key that starts
    // another comes first). Each is made once and kept (the name's again when a new member gives
    // the group its name), so that a sort compares bytes instead of collating text.
    QByteArray nameSortKey() const;
    QByteArray commonPathSortKey() const;
    // The members as the files table lists them: those that may not be removed first, then those
    // inside a photo or music library, each kind in member order, then the rest by path, ignoring
    // case. Made once and kept until a member joins or leaves, or memberChanged is called.
    using Members = std::vector<std::shared_ptr<DQFile>>;
    std::shared_ptr<const Members> membersInTableOrder() const;
    // A member's path, removal permission or enclosing typed folder changed (the result store calls
    // it when it moves a file): the table order is made again on the next request.
    void memberChanged();

    // Makes the common path, both keys and the table order now. It is done for each finished
    // group off the main thread (by the store, or by the scan on its reading threads), so that the
    // first sort by path or name, or the first look at thousands of groups' files, costs the main
    // thread no text work.
    void prepareForResults() const;
    // The key of any text in the groups table's order.
    static QByteArray sortKey(const QString &text);

    // The stored base path text, not computing it.
    QString basePathString() const;
    void setBasePathString(const QString &basePath);

    // YES when every member is the same file on disk (hard links, or one file reached through two
    // mounts): the group then holds a single copy.
    bool hardLinkCheck() const;

    // The members that did not vanish from disk behind our back, in member order.
    std::vector<std::shared_ptr<DQFile>> existentChildren() const;

    bool autocollected() const;
    void setAutocollected(bool autocollected);

    quint64 childrenCount() const override;
    void setChildrenCount(quint64 count) override;
    void setChildrenCountSilently(quint64 count);

    // Sum of the members' sizes on disk.
    quint64 totalSize() const;
    void setTotalSize(quint64 totalSize);

    // Members marked for removal as the views show it. Never below 0.
    qint64 filesToRemoveCount() const;
    void setFilesToRemoveCount(qint64 count);
    void incFilesToRemoveCount();
    // Does nothing at 0 (autocollected stays as it is).
    void decFilesToRemoveCount();

    // Auto-selection's working copy of the marked count, changed without notices and published
    // with manifest(). Never below 0.
    qint64 silentFilesToRemoveCount() const { return m_silentFilesToRemoveCount.load(std::memory_order_acquire); }
    void setSilentFilesToRemoveCount(qint64 count);
    void incSilentFilesToRemoveCount();
    void decSilentFilesToRemoveCount();
    // Publishes the working copy as filesToRemoveCount: at once on the main thread, otherwise
    // queued to the main thread (the caller does not wait).
    void manifest();

    // Members removed by the application; the result store resets it whenever it drops a member.
    quint64 removedFilesCount() const { return m_removedFilesCount.load(std::memory_order_acquire); }
    void setRemovedFilesCount(quint64 count) { m_removedFilesCount.store(count, std::memory_order_release); }

    // The last member added with a known type had another type identifier than the group.
    bool mixedGroup() const { return m_mixedGroup.load(std::memory_order_acquire); }
    void setMixedGroup(bool mixed) { m_mixedGroup.store(mixed, std::memory_order_release); }
    // No member may be removed.
    bool allFilesForbidden() const { return m_allFilesForbidden.load(std::memory_order_acquire); }
    void setAllFilesForbidden(bool forbidden) { m_allFilesForbidden.store(forbidden, std::memory_order_release); }
    // The type identifier of the first member whose node type is known.
    QString utiType() const;
    void setUtiType(const QString &utiType);

private:
    // analyseFileData, told whether another member joins right after this one.
    void analyse(const DQFile &file, bool anotherFollows);
    std::shared_ptr<DQFile> firstMember() const;
    bool isMember(const DQFile &file) const;
    void takeOut(const std::shared_ptr<DQFile> &member, bool silently);
    // Runs change under the lock between the will-change and did-change notices for key.
    template<typename Change>
    void announcedChange(const QString &key, Change &&change);
    // basePathForFiles for these members, the group's as read a moment ago.
    QString basePathOf(const Children &members) const;
    // The key in slot, made from the text first if need be.
    QByteArray keptSortKey(std::optional<QByteArray> &slot, QString (DQGroup::*text)() const) const;
    // The common path of members whose base folder is basePath (a plain path), with first as the
    // first member.
    QString sharedFolderOf(const DQFile &first, QStringView basePath) const;
    // Adds to the total, or takes away without going below 0; announced.
    void changeTotalSize(quint64 amount, bool subtract);

    mutable std::mutex m_lock;
    bool m_autocollected = false;
    quint64 m_childrenCount = 0;
    quint64 m_totalSize = 0;
    qint64 m_filesToRemoveCount = 0;
    QString m_utiType;
    mutable QString m_basePathString;
    // The path m_basePathString is the URL of, where it was made here and reads back as it stands:
    // the text after the scheme when that is the path itself, else m_basePath.
    mutable bool m_baseIsPlainURLPath = false;
    mutable QString m_basePath;
    mutable bool m_sharesOnlyRoot = false;
    mutable std::optional<QString> m_commonPath;
    mutable std::optional<QByteArray> m_commonPathSortKey;
    mutable std::optional<QByteArray> m_nameSortKey;
    mutable std::shared_ptr<const Members> m_membersInTableOrder;
    quint64 m_membersRevision = 0; // counts the changes that reset the table order

    std::atomic<qint64> m_silentFilesToRemoveCount{0};
    std::atomic<quint64> m_removedFilesCount{0};
    std::atomic<bool> m_mixedGroup{false};
    std::atomic<bool> m_allFilesForbidden{false};
};
