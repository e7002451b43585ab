/*
 * Checks how the identifiers for machine, user and host are derived from a machine id, and that
 * the raw id does not show through. The tests write an id to a temporary file, point
 * DQMachineIdentity at it and read the identifiers. The system and user identifiers follow the
 * current file, while the host UUID is kept for the process once it has been found. That kept
 * value has to be reset around a test, or the result would depend on which test ran first.
 */
#include "engine/services/DQWorkspaceIdentifiers.h"

#include "engine/services/DQStringAdditions.h"
#include "platform/DQLog.h"
#include "platform/DQMachineIdentity.h"
#include "platform/DQUserAccount.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QByteArray rawMachineId = "0123456789abcdef0123456789abcdef";

// Each test runs on a machine identity of its own making and leaves the real one in place after.
class DQWorkspaceIdentifiersTest : public ::testing::Test
{
protected:
    void SetUp() override { DQWorkspaceIdentifiers::resetHostUUIDForTesting(); }
    void TearDown() override
    {
        DQMachineIdentity::setMachineIdPathForTesting(QString());
        DQWorkspaceIdentifiers::resetHostUUIDForTesting();
        // The sink installed by a test refers to a local list that is gone by now, so it must be
        // removed before anything else logs.
        DQLog::setSinkForTesting(nullptr);
    }

    // Calling this again in one test overwrites the same file, which is how a change of identity
    // is played out. The added line break is the usual ending of a machine-id file.
    void useMachineId(const QByteArray &id)
    {
        DQMachineIdentity::setMachineIdPathForTesting(m_tree.write(QStringLiteral("machine-id"), id + '\n'));
    }
    // Names a file that is not written, so reading the identity fails.
    void useNoMachineId() { DQMachineIdentity::setMachineIdPathForTesting(m_tree.filePath(QStringLiteral("none"))); }

    dqtest::TempTree m_tree;
};

// The anchors make the length exact: with 64 the pattern becomes ^[0-9a-f]{64}$, so a longer text
// or an upper-case digit fails.
bool isLowerHex(const QString &text, int digits)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{%1}$").arg(digits)).match(text).hasMatch();
}

} // namespace

TEST_F(DQWorkspaceIdentifiersTest, systemIdentifierNeverRevealsTheMachineId)
{
    useMachineId(rawMachineId);
    const QString identifier = DQWorkspaceIdentifiers::systemIdentifier();
    EXPECT_TRUE(isLowerHex(identifier, 64)) << identifier.toStdString();
    EXPECT_FALSE(identifier.contains(QString::fromLatin1(rawMachineId)));
    EXPECT_EQ(DQWorkspaceIdentifiers::systemIdentifier(), identifier);

    useMachineId("fedcba9876543210fedcba9876543210");
    // A new id shows at once, so this identifier is not held from the first call as the host UUID
    // is.
    EXPECT_NE(DQWorkspaceIdentifiers::systemIdentifier(), identifier);

    useNoMachineId();
    EXPECT_TRUE(DQWorkspaceIdentifiers::systemIdentifier().isNull());
}

TEST_F(DQWorkspaceIdentifiersTest, userIdentifierIsTheStableDigestOfMachineAndLogin)
{
    useMachineId(rawMachineId);
    const QString identifier = DQWorkspaceIdentifiers::userIdentifier();
    EXPECT_TRUE(isLowerHex(identifier, 32)) << identifier.toStdString();
    EXPECT_EQ(DQWorkspaceIdentifiers::userIdentifier(), identifier);
    // The digest is taken over the system identifier followed by the login name. The check after
    // it makes sure the raw machine id was not hashed in its place.
    EXPECT_EQ(identifier,
              DQStringAdditions::md5Hash(DQWorkspaceIdentifiers::systemIdentifier() + DQUserAccount::loginName()));
    EXPECT_NE(identifier, DQStringAdditions::md5Hash(QString::fromLatin1(rawMachineId) + DQUserAccount::loginName()));
}

TEST_F(DQWorkspaceIdentifiersTest, userIdentifierWithoutMachineIdentityUsesTheMissingObjectText)
{
    useNoMachineId();
    // The literal text "(null)" takes the place of the missing identifier. The result is still a
    // full digest, but it is the same on different machines without an identity when the login
    // name matches.
    EXPECT_EQ(DQWorkspaceIdentifiers::userIdentifier(),
              DQStringAdditions::md5Hash(QStringLiteral("(null)") + DQUserAccount::loginName()));
}

TEST_F(DQWorkspaceIdentifiersTest, hostUuidIsLoggedAndNotKeptWhileUnavailable)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    useNoMachineId();
    EXPECT_TRUE(DQWorkspaceIdentifiers::hostUUID().isNull());
    // first() below needs a list that is not empty, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("getHostUUID: unable to determine UUID for host. Error: ")))
        << lines.first().toStdString();

    // Nothing was kept, so the identity found later is used.
    useMachineId(rawMachineId);
    const QString uuid = DQWorkspaceIdentifiers::hostUUID();
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(uuid).hasMatch()) << uuid.toStdString();
    // Dashes and letter case are taken out first; otherwise a raw id merely laid out as a UUID
    // would pass unnoticed.
    EXPECT_FALSE(QString(uuid).remove(QLatin1Char('-')).toLower().contains(QString::fromLatin1(rawMachineId)));
}

TEST_F(DQWorkspaceIdentifiersTest, hostUuidIsComputedOncePerProcess)
{
    useMachineId(rawMachineId);
    const QString first = DQWorkspaceIdentifiers::hostUUID();
    ASSERT_FALSE(first.isEmpty());
    // The file now holds another id, so an equal answer can come only from the kept value.
    useMachineId("fedcba9876543210fedcba9876543210");
    EXPECT_EQ(DQWorkspaceIdentifiers::hostUUID(), first);
}
