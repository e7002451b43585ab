/*
 * Checks a downloaded archive against a detached signature, using a key taken from the settings or
 * compiled into the build. The key lookup accepts raw bytes or base64 text and leaves rejecting an
 * unusable key to the check itself. The check tests both lengths, starts libsodium, then feeds the
 * file through one hashing state before comparing. The asynchronous form runs the same check on a
 * queue made for that call and passes the result to the main thread.
 */
#include "major-upgrade/BRArchiveSignature.h"

#include "platform/DQMainThread.h"
#include "platform/DQSerialQueue.h"
#include "platform/DQUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <sodium.h>
#include <vector>

#ifndef DUPLIQA_UPGRADE_PUBLIC_KEY
#define DUPLIQA_UPGRADE_PUBLIC_KEY ""
#endif

const QString BRArchiveSignature::PublicKeyKey = QStringLiteral("UpgradeArchivePublicKey");

namespace {

constexpr qint64 readChunkSize = 64 * 1024;

QByteArray decodedKey(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.metaType().id() == QMetaType::QString) {
        // Surrounding white space is tolerated, but one stray character inside the text makes the
        // decoding fail instead of being skipped, so a damaged setting can't turn into a different
        // key. A 32-byte key is 44 base64 characters.
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().trimmed().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return *decoded;
    }
    return {};
}

} // namespace

QByteArray BRArchiveSignature::publicKey(const DQUserDefaults *defaults)
{
    const DQUserDefaults &store = defaults ? *defaults : DQUserDefaults::standard();
    const QByteArray configured = decodedKey(store.objectForKey(PublicKeyKey));
    // A configured value of the wrong length, say 31 bytes, is passed over just like a missing
    // one.
    if (configured.size() == PublicKeySize)
        return configured;
    return decodedKey(QString::fromLatin1(DUPLIQA_UPGRADE_PUBLIC_KEY));
}

BRArchiveSignature::Result BRArchiveSignature::verify(const QString &filePath, const QByteArray &signature,
                                                      const QByteArray &publicKey)
{
    // Both lengths are checked first because libsodium gets bare pointers below and reads a fixed
    // 64 and 32 bytes through them.
    if (signature.size() != SignatureSize)
        return {Status::BadSignature, QStringLiteral("the signature is not %1 bytes").arg(SignatureSize)};
    if (publicKey.size() != PublicKeySize)
        return {Status::BadPublicKey, QStringLiteral("no usable public key (%1 bytes)").arg(publicKey.size())};
    // Repeated calls are fine: libsodium answers 1 when it is already initialised, and only a
    // negative value is a failure.
    if (sodium_init() < 0)
        return {Status::Mismatch, QStringLiteral("the signature library did not start")};
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return {Status::UnreadableFile, QStringLiteral("cannot read %1").arg(filePath)};

    // Plain Ed25519 would need the whole file in memory; the pre-hashed form takes it in pieces.
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::vector<unsigned char> buffer(readChunkSize);
    for (;;) {
        const qint64 count = file.read(reinterpret_cast<char *>(buffer.data()), readChunkSize);
        // A read error has to stay apart from the end of the file, or a partly read file would be
        // judged as if complete. A 150000-byte file gives 65536, 65536, 18928 and then 0.
        if (count < 0)
            return {Status::UnreadableFile, QStringLiteral("reading %1 failed: %2").arg(filePath, file.errorString())};
        if (count == 0)
            break;
        crypto_sign_update(&state, buffer.data(), static_cast<unsigned long long>(count));
    }
    const auto *signatureBytes = reinterpret_cast<const unsigned char *>(signature.constData());
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(publicKey.constData());
    if (crypto_sign_final_verify(&state, signatureBytes, keyBytes) != 0)
        return {Status::Mismatch, QStringLiteral("the signature does not match %1").arg(filePath)};
    return {Status::Valid, QString()};
}

void BRArchiveSignature::verifyAsync(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey,
                                     QObject *context, std::function<void(const Result &result)> done)
{
    auto queue = std::make_shared<DQSerialQueue>(QStringLiteral("com.orvane.dupliqa.signatureCheck"));
    // Taken before the call because the lambda's capture moves the shared pointer out. From then
    // on the task itself keeps its queue alive.
    DQSerialQueue *worker = queue.get();
    QPointer<QObject> receiver(context);
    worker->async([queue = std::move(queue), filePath, signature, publicKey, receiver, done = std::move(done)] {
        const Result result = verify(filePath, signature, publicKey);
        DQMainThread::runAsync([receiver, done, result] {
            // The context is tested here, on the main thread just before the call, since it may
            // have been destroyed while the file was being read.
            if (receiver && done)
                done(result);
        });
    });
}
