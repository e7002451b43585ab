#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class DQRegularFile;

// Which bytes a signature is made of.
enum DQSignatureType : int {
    // Every byte of the file takes part (text documents of any size get this kind).
    DQSignatureTypeWholeFile = 0,
    // The first headLength bytes, then sampleCount samples of sampleLength bytes spread evenly.
    DQSignatureTypeSampled = 1,
    // Every byte of an application's information file, "Contents/Info.plist" (same rule as 0).
    DQSignatureTypeApplication = 2,
};

// The content signature of a file: a cheap first filter that tells most files of equal size apart
// after reading at most a few tens of kilobytes of each. Equal signatures do not make two files
// duplicates by themselves (the samples miss most of a large file); DQContentComparison confirms
// every byte before a pair counts.
//
// A signature comes in one of two forms. The bytes form holds the bytes read (a digest of them
// when they are samplingThreshold or more). The digest form holds only a short digest
// (DQContentDigest) of exactly the same bytes, whatever their number: a scan keeps a signature on
// every file it is comparing and on every group it found, and tens of thousands of them must cost
// little memory. Signatures of either form compare with each other by that digest.
//
// Made once, on the scan's threads, when a node first asks; immutable afterwards. A file that
// cannot be read, is not a regular file, or holds fewer bytes than recorded (it shrank or
// vanished) gets an empty signature, which equals nothing. A file that grew is read as if it
// still had its recorded size.
class DQSignature
{
public:
    using StopCheck = std::function<bool()>;

    enum class Form { Bytes, Digest };

    // Files of this size or more are sampled; whole-file kinds of this size or more hold a digest
    // of all bytes even in the bytes form, so a text document of gigabytes costs a few bytes.
    static constexpr quint64 samplingThreshold = 500000;
    static constexpr quint64 headLength = 10000;
    static constexpr quint32 sampleCount = 32;
    static constexpr quint64 sampleLength = 300;
    // Length of a digest (DQContentDigest).
    static constexpr quint64 digestLength = 16;
    // The file an application is compared by, relative to its folder.
    static QString applicationInfoFile() { return QStringLiteral("Contents/Info.plist"); }

    // Reads the file at once. shouldStop is asked between chunks of a long digest; a signature
    // whose reading was stopped is empty.
    DQSignature(const QString &filePath, quint64 size, int nodeType, const QString &uti,
                const StopCheck &shouldStop = {});
    DQSignature(const QString &filePath, quint64 size, int nodeType, const QString &uti, Form form,
                const StopCheck &shouldStop = {});

    // The digest form of a whole-file signature made from bytes already read: content holds the
    // size bytes of the file at filePath, or is null when they could not be read (an empty
    // signature). The same signature reading the file would make, without opening it again.
    static DQSignature ofContent(const QString &filePath, quint64 size, int nodeType, const QString &uti,
                                 const QByteArray &content);
    // The same signature from the digest of those bytes (digestLength bytes), worked out already;
    // digest null when they could not be read.
    static DQSignature ofDigest(quint64 size, const char *digest);
    // The digest form of the signature of a file the caller opened (or failed to: a closed file
    // gives an empty signature), read as the constructors read it. Not for applications, which
    // are read through their package.
    static DQSignature ofFile(const DQRegularFile &file, quint64 size, int nodeType, const QString &uti,
                              const StopCheck &shouldStop = {});

    // The kind for a node: applications by their information file, text documents whole, files of
    // samplingThreshold bytes or more sampled, the rest whole.
    static int getSignatureType(const QString &uti, quint64 size, int nodeType);

    // False when either signature is empty, or they are of different kinds, or their bytes (or,
    // when either holds a digest, their digests) differ.
    bool isEqualTo(const DQSignature &other) const;

    int type() const { return m_type; }
    QString nodePath() const { return m_nodePath; }
    // The size recorded by the walk, not re-read from disk.
    quint64 nodeSize() const { return m_nodeSize; }
    const QByteArray &bytes() const { return m_bytes; }
    // 0 means no usable signature.
    quint64 length() const { return static_cast<quint64>(m_bytes.size()); }
    // The bytes are a digest of the bytes read rather than the bytes themselves.
    bool holdsDigest() const { return m_digest; }
    // The digest of the bytes read, whichever form holds them; empty for an empty signature.
    QByteArray digest() const;

    // The file whose bytes were read and how many of them: the node's path and recorded size, or
    // for an application its information file and the size that file had when it was read. The
    // digest form keeps no path (its node has it): there the paths are empty.
    QString contentPath() const;
    quint64 contentSize() const { return m_contentSize; }

private:
    struct Unread
    {
    };
    DQSignature(Unread, const QString &filePath, quint64 size, int nodeType, const QString &uti, Form form);

    void calculateSignature(const QString &nodePath, const StopCheck &shouldStop);
    // The reading of a file signed by its own bytes (not an application), once it is open.
    void readSignature(const DQRegularFile &file, const StopCheck &shouldStop);
    // The reading procedure, on an open file: the whole file (when count samples of sampleBytes
    // do not fit after the head) or the head plus count evenly spread samples. Empty on failure.
    QByteArray computeFileSignature(const DQRegularFile &file, quint64 size, quint32 count, quint64 sampleBytes,
                                    const StopCheck &shouldStop);
    QByteArray digestOf(const DQRegularFile &file, quint64 size, const StopCheck &shouldStop) const;

    int m_type = DQSignatureTypeWholeFile;
    QString m_nodePath;
    quint64 m_nodeSize = 0;
    quint64 m_contentSize = 0;
    QByteArray m_bytes;
    bool m_digest = false;
    Form m_form = Form::Bytes;
};
