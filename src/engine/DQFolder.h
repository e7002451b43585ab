#pragma once

#include "engine/DQFile.h"

// A scanned folder. Its size and size on disk add up its children's; it hands its ignore and
// remove-forbidden flags and its enclosing typed folder down to what is linked into it.
class DQFolder : public DQFile
{
public:
    static std::shared_ptr<DQFolder> create(const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk);
    static std::shared_ptr<DQFolder> create(const QString &path, const QString &name, quint64 size);

    DQFolder(Passkey, const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk);

    // Links a child: appends it, points it back here, hands flags and the typed folder down and
    // adds its sizes. A null child is ignored.
    void addChildFile(std::shared_ptr<DQFile> child);

    // Set the flag here and pass it on to every descendant whose flag differs.
    void setIgnore(bool ignore) override;
    void setRemoveForbidden(bool removeForbidden) override;

    // A plain folder keeps its whole name (dots included); typed folders drop the extension.
    QString title() const override;

    // Every child linked becomes ignored (bundle contents).
    bool childrenInvisible() const { return flag(FlagChildrenInvisible); }
    void setChildrenInvisible(bool invisible) { setFlag(FlagChildrenInvisible, invisible); }
    // Every child linked becomes remove-forbidden.
    bool childrenUndeletable() const { return flag(FlagChildrenUndeletable); }
    void setChildrenUndeletable(bool undeletable) { setFlag(FlagChildrenUndeletable, undeletable); }
    // True until a child arrives that was not ignored on its own (before anything it inherits here).
    bool allChildrenIgnored() const { return flag(FlagAllChildrenIgnored); }
    void setAllChildrenIgnored(bool ignored) { setFlag(FlagAllChildrenIgnored, ignored); }
    // The walk below this folder was cut short (depth limit, unreadable or vanished subfolder,
    // excluded or hidden child, another device); the folder then never counts as a duplicate.
    bool subtreeIncomplete() const { return flag(FlagSubtreeIncomplete); }
    void setSubtreeIncomplete(bool incomplete) { setFlag(FlagSubtreeIncomplete, incomplete); }

    quint64 childrenCount() const override { return m_childrenCount.load(std::memory_order_acquire); }
    void setChildrenCount(quint64 count) override { m_childrenCount.store(count, std::memory_order_release); }

    // Folder comparison (see DQFolderComparison).
    bool isDuplicateOf(const DQNode &other) const override;
    bool isDuplicateOf(const DQNode &other, bool skipChildrenSize) const;
    bool childrenHaveEqualSize(const DQFolder &other) const;

private:
    void passFlagDown(Flag flag, bool on);

    std::atomic<quint64> m_childrenCount{0};
};
