#include "engine/DQContentComparison.h"

#include "engine/DQFile.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "engine/DQSignature.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace {

bool stopped(const DQContentComparison::StopCheck &shouldStop)
{
    return shouldStop && shouldStop();
}

bool hasSize(const DQRegularFile &file, quint64 size)
{
    const std::optional<quint64> current = file.currentSize();
    return current && *current == size;
}

// A handle opened just now needs no second look at its size before it is read: the opening fstat
// is that look.
struct Reader
{
    const DQRegularFile &file;
    bool fresh;

    bool hasSizeNow(quint64 size) const { return fresh ? file.sizeWhenOpened() == size : hasSize(file, size); }
};

bool equalContent(const Reader &a, const Reader &b, quint64 size, const DQContentComparison::StopCheck &shouldStop)
{
    // A file whose size changed since the walk is being written to or was replaced: whatever its
    // bytes say now, it is not the copy that was recorded.
    if (!a.hasSizeNow(size) || !b.hasSizeNow(size))
        return false;
    char *bufferA = DQRegularFile::threadChunkBuffer(0);
    char *bufferB = DQRegularFile::threadChunkBuffer(1);
    for (quint64 offset = 0; offset < size;) {
        if (stopped(shouldStop))
            return false;
        const quint64 chunk = std::min(DQRegularFile::chunkLength, size - offset);
        if (!a.file.readAt(offset, bufferA, chunk) || !b.file.readAt(offset, bufferB, chunk))
            return false;
        if (std::memcmp(bufferA, bufferB, static_cast<size_t>(chunk)) != 0)
            return false;
        offset += chunk;
    }
    // Checked again: a file may have grown or been truncated while it was read.
    return hasSize(a.file, size) && hasSize(b.file, size);
}

// Whether both nodes have one path, without putting either path together when both were filed
// beside a folder path: the path is then that folder's path (less one trailing slash), a slash
// and the name.
bool samePath(const DQNode &a, const DQNode &b)
{
    if (&a == &b)
        return true;
    const DQFolderPath *folderA = a.folderPath();
    const DQFolderPath *folderB = b.folderPath();
    if (!folderA || !folderB)
        return a.path() == b.path();
    // The names' native bytes, made on the stack: a '/' in them is a '/' in the name, and names
    // whose bytes differ differ. Equal bytes are taken for equal names only once the texts agree.
    DQNode::NativeBytes nameA;
    DQNode::NativeBytes nameB;
    a.nativeName(nameA);
    b.nativeName(nameB);
    if (std::strchr(nameA.bytes(), '/') || std::strchr(nameB.bytes(), '/'))
        return a.path() == b.path();
    if (std::strcmp(nameA.bytes(), nameB.bytes()) != 0 || a.fileName() != b.fileName())
        return false;
    if (folderA->identity() == folderB->identity())
        return true;
    const auto trimmed = [](const QString &path) {
        return path.endsWith(QLatin1Char('/')) ? QStringView(path).chopped(1) : QStringView(path);
    };
    return trimmed(folderA->path()) == trimmed(folderB->path());
}

} // namespace

bool DQContentComparison::openContent(DQRegularFile &file, const QString &nodePath, const DQSignature &signature)
{
    if (signature.type() == DQSignatureTypeApplication)
        return file.openBelow(nodePath, DQSignature::applicationInfoFile());
    return file.open(nodePath);
}

bool DQContentComparison::openContent(DQRegularFile &file, const DQNode &node, const DQSignature &signature,
                                      DQFolderHandles *folders)
{
    if (signature.type() == DQSignatureTypeApplication)
        return file.openBelow(node.path(), DQSignature::applicationInfoFile());
    const auto *walked = dynamic_cast<const DQFile *>(&node);
    return walked ? file.open(*walked, folders) : file.open(node.path());
}

bool DQContentComparison::filesHaveEqualContent(const QString &pathA, const QString &pathB, quint64 size,
                                                const StopCheck &shouldStop)
{
    DQRegularFile a;
    DQRegularFile b;
    return a.open(pathA) && b.open(pathB) && equalContent({a, true}, {b, true}, size, shouldStop);
}

bool DQContentComparison::filesHaveEqualContent(const DQRegularFile &a, const DQRegularFile &b, quint64 size,
                                                const StopCheck &shouldStop)
{
    return equalContent({a, false}, {b, false}, size, shouldStop);
}

bool DQContentComparison::fileIsDuplicateOf(const DQFile &file, const DQNode &other)
{
    return fileIsDuplicateOf(file, other, stopCheckFor(file));
}

bool DQContentComparison::fileIsDuplicateOf(const DQFile &file, const DQNode &other, const StopCheck &shouldStop)
{
    return fileIsDuplicateOf(file, other, shouldStop, Held(), Held());
}

bool DQContentComparison::fileIsDuplicateOf(const DQFile &file, const DQNode &other, const StopCheck &shouldStop,
                                            const Held &mine, const Held &theirs, DQFolderHandles *folders)
{
    if (stopped(shouldStop))
        return false;
    if (typeid(file) != typeid(other) || samePath(file, other))
        return false;
    // An application is compared by its information file, whatever else its folder holds; every
    // other file needs the same recorded size, and empty files are never copies of each other.
    if (file.type() != DQNodeTypeApplication && (file.size() != other.size() || file.size() == 0))
        return false;

    const DQFileIdentity identity = file.fileIdentity();
    if (identity.isValid() && identity == other.fileIdentity())
        return true;

    const std::shared_ptr<const DQSignature> signature = file.signature();
    const std::shared_ptr<const DQSignature> otherSignature = other.signature();
    if (!signature || !otherSignature || signature->type() != otherSignature->type() ||
        !signature->isEqualTo(*otherSignature))
        return false;
    const quint64 size = signature->contentSize();
    if (size != otherSignature->contentSize())
        return false;

    if (mine.bytes && theirs.bytes) {
        return quint64(mine.bytes->size()) == size && quint64(theirs.bytes->size()) == size &&
               std::memcmp(mine.bytes->constData(), theirs.bytes->constData(), size_t(size)) == 0;
    }
    DQRegularFile a;
    DQRegularFile b;
    const bool heldA = mine.file && mine.file->isOpen();
    const bool heldB = theirs.file && theirs.file->isOpen();
    if (!heldA && !openContent(a, file, *signature, folders))
        return false;
    if (!heldB && !openContent(b, other, *otherSignature, folders))
        return false;
    return equalContent({heldA ? *mine.file : a, !heldA}, {heldB ? *theirs.file : b, !heldB}, size, shouldStop);
}

DQContentComparison::StopCheck DQContentComparison::stopCheckFor(const DQNode &node)
{
    DQNodeDelegate *delegate = node.delegate();
    if (!delegate)
        return {};
    return [delegate] { return delegate->stopSignaturesComparing(); };
}
