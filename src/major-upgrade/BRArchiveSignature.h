#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class DQUserDefaults;

// Checks that a downloaded archive is the one the maker signed: a detached Ed25519ph signature
// (RFC 8032, the SHA-512 pre-hashed form, as libsodium's crypto_sign_final_create makes it) of the
// whole file, verified against the maker's public key. The file is read in chunks, so its size is
// not limited by memory.
//
// The key comes from the settings (PublicKeyKey, base64 text or data), falling back to the key the
// build carries. Nothing downloaded is unpacked, installed or launched before it verifies.
class BRArchiveSignature
{
public:
    enum class Status {
        Valid,
        BadSignature,   // not 64 bytes
        BadPublicKey,   // not 32 bytes (none configured included)
        UnreadableFile, // missing, not a file, or a read failed
        Mismatch,       // the file is not the one the key's owner signed
    };

    struct Result
    {
        Status status = Status::Mismatch;
        QString why; // for the log; empty when valid
        bool ok() const { return status == Status::Valid; }
    };

    static constexpr int SignatureSize = 64;
    static constexpr int PublicKeySize = 32;
    static const QString PublicKeyKey; // "UpgradeArchivePublicKey"

    BRArchiveSignature() = delete;

    // The public key to verify with: the settings' value when it decodes, else the build's key
    // (empty when the build has none). Null defaults mean the standard ones.
    static QByteArray publicKey(const DQUserDefaults *defaults = nullptr);

    // Verifies on the calling thread; reading a large file takes a while, so not on the main thread.
    static Result verify(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey);

    // Verifies on a queue of its own and reports on the main thread, unless context is gone by then.
    static void verifyAsync(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey,
                            QObject *context, std::function<void(const Result &result)> done);
};
