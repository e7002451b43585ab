/*
 * Reads a file whole or in samples and keeps the bytes or their digest for a quick equality test.
 * The kind is chosen first, without touching the disk; then the constructors and ofFile read
 * through computeFileSignature, while ofContent and ofDigest take results already at hand.
 * m_digest records what m_bytes holds, and isEqualTo depends on it to compare like with like. A
 * failed or stopped read leaves m_bytes empty.
 */
#include "engine/DQSignature.h"

#include "engine/DQContentDigest.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "platform/DQTypeIdentifiers.h"

#include <algorithm>
#include <cstring>

static_assert(DQSignature::digestLength == DQContentDigest::length, "signatures hold DQContentDigest digests");

DQSignature::DQSignature(const QString &filePath, quint64 size, int nodeType, const QString &uti,
                         const StopCheck &shouldStop)
    : DQSignature(filePath, size, nodeType, uti, Form::Bytes, shouldStop)
{}

DQSignature::DQSignature(const QString &filePath, quint64 size, int nodeType, const QString &uti, Form form,
                         const StopCheck &shouldStop)
    : DQSignature(Unread(), filePath, size, nodeType, uti, form)
{
    calculateSignature(filePath, shouldStop);
}

// Settles kind, size and form only, leaving the caller to choose where the bytes come from.
// m_contentSize stays 0 until then.
DQSignature::DQSignature(Unread, const QString &filePath, quint64 size, int nodeType, const QString &uti, Form form)
    // The node a digest is kept on has the path; tens of thousands of copies of it would not pay.
    : m_type(getSignatureType(uti, size, nodeType))
    , m_nodePath(form == Form::Bytes ? filePath : QString())
    , m_nodeSize(size)
    , m_form(form)
{}

DQSignature DQSignature::ofContent(const QString &filePath, quint64 size, int nodeType, const QString &uti,
                                   const QByteArray &content)
{
    Q_UNUSED(filePath); // the digest form keeps no path
    Q_ASSERT(getSignatureType(uti, size, nodeType) == DQSignatureTypeWholeFile && size < samplingThreshold);
    // A null array has size 0, so it fails the length test like any short content and ends as an
    // empty signature. An empty file also gets no digest.
    if (size == 0 || quint64(content.size()) != size)
        return ofDigest(size, nullptr);
    char digest[digestLength];
    DQContentDigest::digest(content.constData(), size_t(content.size()), digest);
    return ofDigest(size, digest);
}

DQSignature DQSignature::ofDigest(quint64 size, const char *digest)
{
    DQSignature signature(Unread(), QString(), size, DQNodeTypeUnknown, QString(), Form::Digest);
    // The constructor was given a placeholder node type, so for 500000 bytes or more it would have
    // picked the sampled kind. The digest covers every byte, so the kind is set by hand.
    signature.m_type = DQSignatureTypeWholeFile;
    signature.m_contentSize = size;
    if (size != 0 && digest) {
        signature.m_bytes = QByteArray(digest, qsizetype(digestLength));
        signature.m_digest = true;
    }
    return signature;
}

DQSignature DQSignature::ofFile(const DQRegularFile &file, quint64 size, int nodeType, const QString &uti,
                                const StopCheck &shouldStop)
{
    DQSignature signature(Unread(), QString(), size, nodeType, uti, Form::Digest);
    Q_ASSERT(signature.m_type != DQSignatureTypeApplication);
    signature.m_contentSize = size;
    signature.readSignature(file, shouldStop);
    return signature;
}

int DQSignature::getSignatureType(const QString &uti, quint64 size, int nodeType)
{
    if (nodeType == DQNodeTypeApplication)
        return DQSignatureTypeApplication;
    // Tested before the size, so a text document of 2,000,000 bytes is still taken whole instead
    // of sampled.
    if (nodeType == DQNodeTypeDocument && DQTypeIdentifiers::conformsTo(uti, QStringLiteral("public.text")))
        return DQSignatureTypeWholeFile;
    if (size >= samplingThreshold)
        return DQSignatureTypeSampled;
    return DQSignatureTypeWholeFile;
}

QString DQSignature::contentPath() const
{
    if (m_type == DQSignatureTypeApplication)
        return m_nodePath + QLatin1Char('/') + applicationInfoFile();
    return m_nodePath;
}

void DQSignature::calculateSignature(const QString &nodePath, const StopCheck &shouldStop)
{
    DQRegularFile file;
    switch (m_type) {
    case DQSignatureTypeApplication:
        // Read through the package without following links, so a symlinked Contents folder or
        // information file counts as unreadable instead of leading to bytes elsewhere.
        if (!file.openBelow(nodePath, applicationInfoFile()))
            return;
        // The walk's size belongs to the package, not to this file, so the size comes from the
        // open file. An unknown size becomes 0, which gives an empty signature.
        m_contentSize = file.currentSize().value_or(0);
        m_bytes = computeFileSignature(file, m_contentSize, 1, m_contentSize, shouldStop);
        break;
    default:
        m_contentSize = m_nodeSize;
        if (file.open(nodePath))
            readSignature(file, shouldStop);
        break;
    }
}

void DQSignature::readSignature(const DQRegularFile &file, const StopCheck &shouldStop)
{
    // In the other branch, one sample as long as the file can never fit behind the head, which
    // makes computeFileSignature take the whole file.
    if (m_type == DQSignatureTypeSampled)
        m_bytes = computeFileSignature(file, m_nodeSize, sampleCount, sampleLength, shouldStop);
    else
        m_bytes = computeFileSignature(file, m_nodeSize, 1, m_nodeSize, shouldStop);
}

QByteArray DQSignature::computeFileSignature(const DQRegularFile &file, quint64 size, quint32 count,
                                             quint64 sampleBytes, const StopCheck &shouldStop)
{
    m_digest = false;
    if (size == 0)
        return {};
    quint64 samplesTotal = 0;
    quint64 withHead = 0;
    // An overflow counts as not fitting. Past this test size is at least withHead, so the
    // subtraction for step cannot wrap. With 32 samples of 300 bytes, withHead is 9600 + 10000 =
    // 19600.
    const bool whole = count == 0 || __builtin_mul_overflow(quint64(count), sampleBytes, &samplesTotal) ||
                       __builtin_add_overflow(samplesTotal, headLength, &withHead) || withHead > size;
    if (whole) {
        if (size >= samplingThreshold || m_form == Form::Digest) {
            // Every byte takes part, but holding them would cost the file's size in memory.
            QByteArray digest = digestOf(file, size, shouldStop);
            m_digest = !digest.isEmpty();
            return digest;
        }
        QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (!file.readAt(0, bytes.data(), size))
            return {};
        return bytes;
    }

    // The head, then samples at headLength + k * step, each placed right after the previous one. Only
    // their digest is kept in the digest form: they are read into the thread's buffer then.
    const quint64 step = (size - headLength) / count;
    // The thread's buffer is used only if head and samples fit in it together; otherwise they go
    // to an array even though just the digest is kept.
    const bool digestOnly = m_form == Form::Digest && withHead <= DQRegularFile::chunkLength;
    QByteArray bytes;
    // The array is assigned to bytes rather than left a temporary, because start points into its
    // storage until the end of the function.
    char *const start = digestOnly ? DQRegularFile::threadChunkBuffer(0)
                                   : (bytes = QByteArray(static_cast<qsizetype>(withHead), Qt::Uninitialized)).data();
    char *out = start;
    if (!file.readAt(0, out, headLength))
        return {};
    out += headLength;
    for (quint32 k = 0; k < count; ++k, out += sampleBytes) {
        // Step is rounded down, so the last sample stays inside the file: for 500000 bytes it is
        // 490000 / 32 = 15312, and sample 31 starts at 484672 and ends at 484972. Step is also at
        // least sampleBytes, so samples do not overlap.
        if (!file.readAt(headLength + k * step, out, sampleBytes))
            return {};
    }
    // Reached only after every read succeeded, so a digest never covers a partly filled buffer.
    if (m_form == Form::Digest) {
        m_digest = true;
        return DQContentDigest::digest(start, size_t(withHead));
    }
    return bytes;
}

QByteArray DQSignature::digestOf(const DQRegularFile &file, quint64 size, const StopCheck &shouldStop) const
{
    DQContentDigest hash;
    char *buffer = DQRegularFile::threadChunkBuffer(0);
    // The stop check comes before each chunk, and a stop or failed read drops the partial hash,
    // which would otherwise pass for the digest of a shorter file.
    for (quint64 offset = 0; offset < size;) {
        if (shouldStop && shouldStop())
            return {};
        const quint64 chunk = std::min(DQRegularFile::chunkLength, size - offset);
        if (!file.readAt(offset, buffer, chunk))
            return {};
        hash.addData(buffer, size_t(chunk));
        offset += chunk;
    }
    return hash.result();
}

QByteArray DQSignature::digest() const
{
    // Empty bytes are returned as they are: a digest of nothing would look like a usable
    // signature.
    if (m_bytes.isEmpty() || m_digest)
        return m_bytes;
    return DQContentDigest::digest(m_bytes.constData(), size_t(m_bytes.size()));
}

bool DQSignature::isEqualTo(const DQSignature &other) const
{
    // An empty signature does not even equal itself, so two unreadable files never match. Kinds
    // must agree because whole and sampled signatures cover different bytes.
    if (m_bytes.isEmpty() || other.m_bytes.isEmpty() || m_type != other.m_type)
        return false;
    // Bytes against a digest: the digest of those bytes says whether they are the same bytes.
    if (m_digest != other.m_digest)
        return digest() == other.digest();
    // Both sides hold the same form here. The sizes are compared first so that memcmp cannot run
    // past the shorter array.
    return m_bytes.size() == other.m_bytes.size() &&
           std::memcmp(m_bytes.constData(), other.m_bytes.constData(), static_cast<size_t>(m_bytes.size())) == 0;
}
