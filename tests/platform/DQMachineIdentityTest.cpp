/*
 * Checks the two identifiers derived from a machine id file, and the test for local paths. Each
 * test points the module at a fixture file and reads both identifiers from it. They must be stable
 * for the same id, differ between ids, and show no part of the raw id, in the log either. An
 * unusable file gives empty texts and one log line.
 */
#include "platform/DQMachineIdentity.h"

#include "platform/DQLog.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Both must equal the ids in the fixtures machine-id-a and machine-id-b; otherwise the leak checks
// would search for the wrong text and pass without proving anything.
const QString rawIdA = QStringLiteral("3f9a1c0e7b2d4e6f8a0b1c2d3e4f5a6b");
const QString rawIdB = QStringLiteral("c41d2e9f0a8b7c6d5e4f3a2b1c0d9e8f");

QString machineIdFixture(const char *name)
{
    return dqtest::fixturePath(QStringLiteral("platform/fixtures/machine-id/") + QString::fromUtf8(name));
}

struct Identity
{
    QString machineId;
    QString hostUuid;
};

Identity identityFrom(const char *fixture)
{
    // The path stays set after the return, until the next call or TearDown replaces it.
    DQMachineIdentity::setMachineIdPathForTesting(machineIdFixture(fixture));
    return {DQMachineIdentity::applicationMachineId(), DQMachineIdentity::hostUuidText()};
}

// Neither the id nor any long run of it may leak into what we hand out.
void expectNoTraceOf(const QString &raw, const Identity &identity)
{
    for (const QString &text : {identity.machineId, identity.hostUuid}) {
        // The UUID text is in capitals and split by dashes; without this step a copied run could
        // go unnoticed.
        const QString plain = text.toLower().remove(QLatin1Char('-'));
        // The 32 digits are searched for in blocks starting at 0, 8, 16 and 24. A copied run of 15
        // digits or more covers at least one block whole.
        for (qsizetype start = 0; start + 8 <= raw.size(); start += 8)
            EXPECT_FALSE(plain.contains(raw.mid(start, 8))) << text.toStdString();
    }
}

class MachineIdentity : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so no later test keeps reading a fixture.
    void TearDown() override { DQMachineIdentity::setMachineIdPathForTesting(QString()); }
};

TEST_F(MachineIdentity, derivesAStableKeyedIdentifierFromTheMachineId)
{
    const Identity first = identityFrom("machine-id-a");
    // Pinned: analytics would count a machine twice if the derivation ever changed.
    EXPECT_EQ(first.machineId, QStringLiteral("1fd4ffb3c271a727e91b39b47d4ea86847628807918fae689f8009df2770732f"));

    // Sets the path again and derives anew, which must not change either identifier.
    const Identity again = identityFrom("machine-id-a");
    EXPECT_EQ(again.machineId, first.machineId);
    EXPECT_EQ(again.hostUuid, first.hostUuid);

    const Identity padded = identityFrom("machine-id-a-padded");
    EXPECT_EQ(padded.machineId, first.machineId);
    EXPECT_EQ(padded.hostUuid, first.hostUuid);
}

TEST_F(MachineIdentity, anotherMachineGetsOtherIdentifiers)
{
    const Identity a = identityFrom("machine-id-a");
    const Identity b = identityFrom("machine-id-b");
    EXPECT_NE(a.machineId, b.machineId);
    EXPECT_NE(a.hostUuid, b.hostUuid);
}

TEST_F(MachineIdentity, neverHandsOutTheRawId)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    const Identity a = identityFrom("machine-id-a");
    const Identity b = identityFrom("machine-id-b");
    DQLog::setSinkForTesting(nullptr);
    expectNoTraceOf(rawIdA, a);
    expectNoTraceOf(rawIdB, b);
    for (const QString &line : lines) {
        // The first eight digits are enough to catch a line that quotes the id whole or shortened.
        EXPECT_FALSE(line.contains(rawIdA.left(8)));
        EXPECT_FALSE(line.contains(rawIdB.left(8)));
    }
}

TEST_F(MachineIdentity, hostUuidIsAnUpperCaseUuidTextOfItsOwn)
{
    const Identity a = identityFrom("machine-id-a");
    // The 8 that opens the third group is the UUID version for custom contents. The 8, 9, A or B
    // that opens the fourth carries the standard variant bits.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-8[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(shape.match(a.hostUuid).hasMatch()) << a.hostUuid.toStdString();
    const QUuid parsed(a.hostUuid);
    EXPECT_FALSE(parsed.isNull());
    // QUuid prints in lower case, hence the conversion before comparing the round trip.
    EXPECT_EQ(parsed.toString(QUuid::WithoutBraces).toUpper(), a.hostUuid);
    // Derived with its own key, so it is not a slice of the other identifier.
    EXPECT_FALSE(a.machineId.contains(a.hostUuid.toLower().remove(QLatin1Char('-')).left(12)));
}

TEST_F(MachineIdentity, missingOrUninitializedIdGivesNothingAndIsLogged)
{
    for (const char *fixture : {"no-such-file", "uninitialized"}) {
        QStringList lines;
        DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
        const Identity none = identityFrom(fixture);
        DQLog::setSinkForTesting(nullptr);
        EXPECT_TRUE(none.machineId.isEmpty()) << fixture;
        EXPECT_TRUE(none.hostUuid.isEmpty()) << fixture;
        // Both identifiers were asked for, yet only one line is expected in total. The second
        // fixture must log its own line again.
        ASSERT_EQ(lines.size(), 1) << fixture;
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("getHostUUID: unable to determine UUID for host. Error: ")));
    }
}

TEST(DQMachineIdentity, temporaryFolderIsLocalAndMissingPathsAreNot)
{
    dqtest::TempTree tree;
    EXPECT_TRUE(DQMachineIdentity::isLocalPath(QDir::tempPath()));
    EXPECT_TRUE(DQMachineIdentity::isLocalPath(tree.write(QStringLiteral("a.txt"), "x")));
    EXPECT_TRUE(DQMachineIdentity::isLocalPath(dqtest::writeNative(tree, "caf\xE9.txt", "x")));
    // Neither the file nor its folder exists, and the answer must not be taken from the existing
    // tree above them.
    EXPECT_FALSE(DQMachineIdentity::isLocalPath(tree.filePath(QStringLiteral("missing/file"))));
    EXPECT_FALSE(DQMachineIdentity::isLocalPath(QString()));
}

} // namespace
