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

} // namespace

bool DQContentComparison::openContent(DQRegularFile &file, const QString &nodePath, const DQSignature &signature)
{
    if (signature.type() == DQSignatureTypeApplication)
        return file.openBelow(nodePath, DQSignature::applicationInfoFile());
    return file.open(nodePath);
}

bool DQContentComparison::filesHaveEqualContent(const QString &pathA, const QString &pathB, quint64 size,
                                                const StopCheck &shouldStop)
{
    DQRegularFile a;
    DQRegularFile b;
    return a.open(pathA) && b.open(pathB) && filesHaveEqualContent(a, b, size, shouldStop);
}

bool DQContentComparison::filesHaveEqualContent(const DQRegularFile &a, const DQRegularFile &b, quint64 size,
                                                const StopCheck &shouldStop)
{
    // A file whose size changed since the walk is being written to or was replaced: whatever its
    // bytes say now, it is not the copy that was recorded.
    if (!hasSize(a, size) || !hasSize(b, size))
        return false;
    char *bufferA = DQRegularFile::threadChunkBuffer(0);
    char *bufferB = DQRegularFile::threadChunkBuffer(1);
    for (quint64 offset = 0; offset < size;) {
        if (stopped(shouldStop))
            return false;
        const quint64 chunk = std::min(DQRegularFile::chunkLength, size - offset);
        if (!a.readAt(offset, bufferA, chunk) || !b.readAt(offset, bufferB, chunk))
            return false;
        if (std::memcmp(bufferA, bufferB, static_cast<size_t>(chunk)) != 0)
            return false;
        offset += chunk;
    }
    // Checked again: a file may have grown or been truncated while it was read.
    return hasSize(a, size) && hasSize(b, size);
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
                                            const Held &mine, const Held &theirs)
{
    if (stopped(shouldStop))
        return false;
    if (typeid(file) != typeid(other) || file.path() == other.path())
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
    const DQRegularFile *readerA = mine.file;
    const DQRegularFile *readerB = theirs.file;
    if (!readerA || !readerA->isOpen()) {
        if (!openContent(a, file.path(), *signature))
            return false;
        readerA = &a;
    }
    if (!readerB || !readerB->isOpen()) {
        if (!openContent(b, other.path(), *otherSignature))
            return false;
        readerB = &b;
    }
    return filesHaveEqualContent(*readerA, *readerB, size, shouldStop);
}

DQContentComparison::StopCheck DQContentComparison::stopCheckFor(const DQNode &node)
{
    DQNodeDelegate *delegate = node.delegate();
    if (!delegate)
        return {};
    return [delegate] { return delegate->stopSignaturesComparing(); };
}
