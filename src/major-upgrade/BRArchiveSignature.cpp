#include "major-upgrade/BRArchiveSignature.h"

// Interface first; the bodies follow.

const QString BRArchiveSignature::PublicKeyKey = QStringLiteral("UpgradeArchivePublicKey");

QByteArray BRArchiveSignature::publicKey(const DQUserDefaults *)
{
    return {};
}

BRArchiveSignature::Result BRArchiveSignature::verify(const QString &, const QByteArray &, const QByteArray &)
{
    return {Status::Mismatch, QStringLiteral("not verified yet")};
}

void BRArchiveSignature::verifyAsync(const QString &filePath, const QByteArray &signature, const QByteArray &publicKey,
                                     QObject *, std::function<void(const Result &result)> done)
{
    if (done)
        done(verify(filePath, signature, publicKey));
}
