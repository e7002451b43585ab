/*
 * Builds folder nodes and keeps a folder's sums and inherited flags in step with what is linked
 * into it. Linking reads the child's sizes once, at that moment, while a flag set on the folder
 * later still travels down through passFlagDown. Questions about duplicates go to
 * DQFolderComparison, which walks the child lists of both folders.
 */
#include "engine/DQFolder.h"

#include "engine/DQFolderComparison.h"
#include "engine/DQNodeType.h"
#include "platform/DQPath.h"

#include <vector>

std::shared_ptr<DQFolder> DQFolder::create(const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk)
{
    return std::make_shared<DQFolder>(Passkey(), path, name, size, sizeOnDisk);
}

std::shared_ptr<DQFolder> DQFolder::create(const QString &path, const QString &name, quint64 size)
{
    return create(path, name, size, size);
}

DQFolder::DQFolder(Passkey key, const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk)
    : DQFile(key, path, name, size, sizeOnDisk)
{
    setType(DQNodeTypePlainFolder);
    // Starts true, so a folder without children counts as having only ignored ones until
    // addChildFile clears it.
    setFlag(FlagAllChildrenIgnored, true);
}

void DQFolder::addChildFile(std::shared_ptr<DQFile> child)
{
    if (!child)
        return;
    addChild(child);
    // Needs this folder to be owned by a shared_ptr already, which create() sees to.
    auto self = std::static_pointer_cast<DQFolder>(shared_from_this());
    child->setParentFolder(self);

    // Judged by the child's own flag, before it inherits anything from here.
    if (!child->ignore())
        setFlag(FlagAllChildrenIgnored, false);

    // Plain folders and packages hand the nearest typed folder down; any other folder type is
    // the typed folder of what lies in it.
    const int folderType = type();
    if (folderType != DQNodeTypePlainFolder && folderType != DQNodeTypePackage)
        child->setRootFolder(self);
    else if (std::shared_ptr<DQNode> typedFolder = rootFolder())
        child->setRootFolder(std::move(typedFolder));

    // The sizes given at creation are the starting value: a folder created with 0 that gets
    // children of 100 and 50 bytes ends at 150.
    setSize(size() + child->size());
    setSizeOnDisk(sizeOnDisk() + child->sizeOnDisk());

    // Tested only while linking, so setChildrenInvisible has to come before the children. The
    // virtual call lets a subfolder pass the flag on to its own subtree.
    if (childrenInvisible() || ignore())
        child->setIgnore(true);
    if (childrenUndeletable() || removeForbidden())
        child->setRemoveForbidden(true);
}

void DQFolder::setIgnore(bool ignore)
{
    passFlagDown(FlagIgnore, ignore);
}

void DQFolder::setRemoveForbidden(bool removeForbidden)
{
    passFlagDown(FlagRemoveForbidden, removeForbidden);
}

void DQFolder::passFlagDown(Flag which, bool on)
{
    bool (DQFile::*get)() const = which == FlagIgnore ? &DQFile::ignore : &DQFile::removeForbidden;
    // Folders can nest thousands deep: an explicit stack instead of one call per level.
    std::vector<DQFolder *> pending{this};
    while (!pending.empty()) {
        DQFolder *folder = pending.back();
        pending.pop_back();
        // Sets the bare flag, because setIgnore or setRemoveForbidden would lead straight back
        // into this function.
        folder->setFlag(which, on);
        for (const std::shared_ptr<DQFile> &child : folder->children()) {
            // A child that already has the value ends the descent there, and nothing below it is
            // visited.
            if ((child.get()->*get)() == on)
                continue;
            if (auto *subfolder = dynamic_cast<DQFolder *>(child.get()))
                pending.push_back(subfolder);
            else if (which == FlagIgnore)
                child->setIgnore(on);
            else
                child->setRemoveForbidden(on);
        }
    }
}

QString DQFolder::title() const
{
    if (type() == DQNodeTypePlainFolder)
        return DQPath::lastPathComponent(path());
    return DQFile::title();
}

bool DQFolder::isDuplicateOf(const DQNode &other) const
{
    return isDuplicateOf(other, false);
}

bool DQFolder::isDuplicateOf(const DQNode &other, bool skipChildrenSize) const
{
    return DQFolderComparison::isDuplicate(*this, other, skipChildrenSize);
}

bool DQFolder::childrenHaveEqualSize(const DQFolder &other) const
{
    return DQFolderComparison::childrenHaveEqualSize(*this, other);
}
