/*
 * Checks that an upgrade archive is accepted only with a matching Ed25519 signature in its
 * pre-hashed form, and that refusals carry the right status. The fixture writes an archive to a
 * temporary folder and makes a new key pair, signs the bytes with libsodium, and gives path,
 * signature and key to BRArchiveSignature. Further tests cover where the public key is read from
 * and the thread on which the asynchronous check answers.
 */
#include "major-upgrade/BRArchiveSignature.h"

#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

namespace {

using Status = BRArchiveSignature::Status;

// A throwaway signing pair. The arrays get their full size up front because libsodium writes into
// them through raw pointers and does not grow them.
struct KeyPair
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    KeyPair()
    {
        // sodium_init gives 0 the first time, 1 when it was already done and -1 on failure, so
        // repeated construction is fine. ASSERT_GE cannot be used here because it returns from the
        // function, which a constructor does not allow.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    // What the release signs with: the pre-hashed form over the whole file.
    QByteArray sign(const QByteArray &content) const
    {
        // The content is hashed through the state first and the hash is signed at the end. A file
        // can therefore be checked piece by piece without holding all of it in memory.
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(content.constData()),
                           static_cast<unsigned long long>(content.size()));
        QByteArray signature(crypto_sign_BYTES, '\0');
        // The null pointer means that the signature length is not wanted; it is fixed at
        // crypto_sign_BYTES.
        crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

// Larger than one read chunk and not a multiple of it, so every piece counts.
QByteArray archiveBytes()
{
    QByteArray bytes;
    // The product is unsigned and wraps at 2^32, which is well defined: i = 1 gives 2654435761 and
    // i = 2 gives 1013904226. The content is varied but the same on every run, and the loop stops
    // at or just past 204807 bytes.
    for (int i = 0; bytes.size() < 200 * 1024 + 7; ++i)
        bytes += QByteArray::number(i * 2654435761u);
    return bytes;
}

// Members are initialised in the order of declaration, and m_archive uses m_tree and m_content, so
// it must stay after them. GoogleTest builds a new fixture for each test, which gives each its own
// keys and files.
class BRArchiveSignatureTest : public ::testing::Test
{
protected:
    dqtest::TempTree m_tree;
    KeyPair m_keys;
    QByteArray m_content = archiveBytes();
    QString m_archive = m_tree.write(QStringLiteral("Dupliqa 2.zip"), m_content);
};

TEST_F(BRArchiveSignatureTest, theSignedArchiveVerifiesAndAnyOtherFileOrKeyIsRefused)
{
    const QByteArray signature = m_keys.sign(m_content);
    EXPECT_TRUE(BRArchiveSignature::verify(m_archive, signature, m_keys.publicKey).ok());

    QByteArray flipped = m_content;
    // One bit in the middle changes while the size stays the same, so a check of the length or of
    // the ends would not notice.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray plainSignature(crypto_sign_BYTES, '\0');
    // Signs the message directly, without the pre-hash step. The result has the right length and
    // comes from the right key, so only the scheme differs.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(plainSignature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(m_content.constData()),
                         static_cast<unsigned long long>(m_content.size()),
                         reinterpret_cast<const unsigned char *>(m_keys.secretKey.constData()));
    QByteArray badSignature = signature;
    // The altered signature keeps its 64 bytes, so it gets past the length check and has to fail
    // as a mismatch.
    badSignature[3] = char(badSignature[3] ^ 0x80);
    const KeyPair otherKeys;

    struct Case
    {
        const char *name;
        QByteArray content; // written over the archive first; empty keeps it
        QByteArray signature;
        QByteArray publicKey;
        Status expected;
    };
    // Wrong lengths are told apart from wrong contents: 63 signature bytes or 33 key bytes get a
    // status of their own, while inputs of the right size that do not fit together give Mismatch.
    const Case cases[] = {
        {"one bit changed", flipped, signature, m_keys.publicKey, Status::Mismatch},
        {"a byte appended", m_content + 'x', signature, m_keys.publicKey, Status::Mismatch},
        {"cut short", m_content.left(m_content.size() - 1), signature, m_keys.publicKey, Status::Mismatch},
        {"another key", {}, signature, otherKeys.publicKey, Status::Mismatch},
        {"signature altered", {}, badSignature, m_keys.publicKey, Status::Mismatch},
        // Plain Ed25519 over the same bytes is another scheme; taking it would mean the check is not
        // the one the release makes.
        {"plain Ed25519 signature", {}, plainSignature, m_keys.publicKey, Status::Mismatch},
        {"signature too short", {}, signature.left(63), m_keys.publicKey, Status::BadSignature},
        {"no signature", {}, QByteArray(), m_keys.publicKey, Status::BadSignature},
        {"no key", {}, signature, QByteArray(), Status::BadPublicKey},
        {"key too long", {}, signature, m_keys.publicKey + 'k', Status::BadPublicKey},
    };
    for (const Case &c : cases) {
        // The archive is written again in each round, so damage from one case does not reach the
        // next. Because empty content means the original here, the empty archive has a test of its
        // own below.
        m_tree.write(QStringLiteral("Dupliqa 2.zip"), c.content.isEmpty() ? m_content : c.content);
        const BRArchiveSignature::Result result = BRArchiveSignature::verify(m_archive, c.signature, c.publicKey);
        EXPECT_EQ(result.status, c.expected) << c.name;
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_FALSE(result.why.isEmpty()) << c.name;
    }
}

TEST_F(BRArchiveSignatureTest, aFileThatCannotBeReadIsRefused)
{
    const QByteArray signature = m_keys.sign(m_content);
    // A missing file, a folder and a null path. Signature and key are good, so the refusal can
    // come only from reading the file.
    const QString paths[] = {m_tree.filePath(QStringLiteral("missing.zip")), m_tree.mkdir(QStringLiteral("folder")),
                             QString()};
    for (const QString &path : paths)
        EXPECT_EQ(BRArchiveSignature::verify(path, signature, m_keys.publicKey).status, Status::UnreadableFile)
            << path.toStdString();
}

TEST_F(BRArchiveSignatureTest, anEmptyFileVerifiesOnlyWithItsOwnSignature)
{
    const QString empty = m_tree.write(QStringLiteral("empty.zip"), QByteArray());
    // Zero bytes can be signed like other content, so an empty file is neither refused outright
    // nor accepted without its own signature.
    EXPECT_TRUE(BRArchiveSignature::verify(empty, m_keys.sign(QByteArray()), m_keys.publicKey).ok());
    EXPECT_EQ(BRArchiveSignature::verify(empty, m_keys.sign(m_content), m_keys.publicKey).status, Status::Mismatch);
}

TEST_F(BRArchiveSignatureTest, theKeyComesFromTheSettingsWhenItIsAKey)
{
    // A settings file inside the temporary tree keeps the user's real defaults out of the test.
    DQUserDefaults defaults(m_tree.filePath(QStringLiteral("defaults.plist")));
    const QByteArray buildKey = BRArchiveSignature::publicKey(&defaults); // nothing set: the build's own
    struct Case
    {
        const char *name;
        QVariant stored;
        QByteArray expected;
    };
    // A stored key counts as text or as raw data if it comes to the full key length. The short one
    // is valid base64 but decodes to 16 bytes instead of 32, so the build's key is used, as it is
    // for the number.
    const Case cases[] = {
        {"base64 text", QString::fromLatin1(m_keys.publicKey.toBase64()), m_keys.publicKey},
        {"base64 text with a line break", QString::fromLatin1(m_keys.publicKey.toBase64() + '\n'), m_keys.publicKey},
        {"data", m_keys.publicKey, m_keys.publicKey},
        {"not base64", QStringLiteral("not*a*key"), buildKey},
        {"too short", QString::fromLatin1(m_keys.publicKey.left(16).toBase64()), buildKey},
        {"a number", 42, buildKey},
    };
    for (const Case &c : cases) {
        // Replaces the value of the previous case, so a fallback cannot pick up an earlier good
        // key.
        defaults.setObject(BRArchiveSignature::PublicKeyKey, c.stored);
        EXPECT_EQ(BRArchiveSignature::publicKey(&defaults), c.expected) << c.name;
    }
}

TEST_F(BRArchiveSignatureTest, theAsynchronousCheckAnswersOnTheMainThreadWhileItsReceiverLives)
{
    QObject receiver;
    std::optional<BRArchiveSignature::Result> result;
    bool onMainThread = false;
    // The callback writes to locals by reference. That works because spinUntil keeps this function
    // waiting while the event loop delivers the answer.
    BRArchiveSignature::verifyAsync(m_archive, m_keys.sign(m_content), m_keys.publicKey, &receiver,
                                    [&](const BRArchiveSignature::Result &answer) {
                                        onMainThread = QThread::currentThread() == qApp->thread();
                                        result = answer;
                                    });
    // result is dereferenced next, so the test must stop if no answer came.
    ASSERT_TRUE(dqtest::spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok());
    EXPECT_TRUE(onMainThread);

    bool called = false;
    {
        // The receiver is destroyed at the end of this block, before the test runs the event loop
        // again, so the answer has nobody left to go to.
        QObject gone;
        BRArchiveSignature::verifyAsync(m_archive, m_keys.sign(m_content), m_keys.publicKey, &gone,
                                        [&](const BRArchiveSignature::Result &) { called = true; });
    }
    // Runs the event loop for a while so that an answer delivered in spite of the lost receiver
    // would show up in called.
    dqtest::spinFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(called);
}

} // namespace
