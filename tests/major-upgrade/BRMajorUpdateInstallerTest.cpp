#include "major-upgrade/BRMajorUpdateInstaller.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>

namespace {

// What the archive laid out in the staging folder, and whether that may be installed.
struct LayoutCase
{
    const char *name;
    std::function<void(const QString &staging, const dqtest::TempTree &tree)> layOut;
    bool installs;
};

void writeProgram(const QString &path, QFile::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile program(path);
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(permissions);
}

constexpr QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

class BRMajorUpdateInstallerLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(BRMajorUpdateInstallerLayoutTest, InstallsOnlyARunnableNewVersion)
{
    dqtest::TempTree tree;
    BRMajorUpdateInstaller installer(tree.filePath(QStringLiteral("Applications")));
    const QString staging = installer.prepareStaging();
    ASSERT_FALSE(staging.isEmpty());
    EXPECT_TRUE(staging.startsWith(installer.applicationsFolder() + QStringLiteral("/.")));
    EXPECT_EQ(QFileInfo(staging).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    GetParam().layOut(staging, tree);
    QString why;
    EXPECT_EQ(installer.install(&why), GetParam().installs) << why.toStdString();
    EXPECT_EQ(why.isEmpty(), GetParam().installs);
    EXPECT_EQ(QFileInfo(installer.programPath()).isExecutable(), GetParam().installs);
    // The staging folder goes either way.
    EXPECT_FALSE(QFileInfo::exists(staging));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BRMajorUpdateInstallerLayoutTest,
    ::testing::Values(LayoutCase{"runnable",
                                 [](const QString &staging, const dqtest::TempTree &) {
                                     writeProgram(staging + QStringLiteral("/Dupliqa 2.app/AppRun"), runnable);
                                 },
                                 true},
                      LayoutCase{"programNotExecutable",
                                 [](const QString &staging, const dqtest::TempTree &) {
                                     writeProgram(staging + QStringLiteral("/Dupliqa 2.app/AppRun"),
                                                  QFile::ReadOwner | QFile::WriteOwner);
                                 },
                                 false},
                      LayoutCase{"programLinksOutOfTheFolder",
                                 [](const QString &staging, const dqtest::TempTree &tree) {
                                     const QString outside = tree.filePath(QStringLiteral("elsewhere/tool"));
                                     writeProgram(outside, runnable);
                                     QDir().mkpath(staging + QStringLiteral("/Dupliqa 2.app"));
                                     QFile::link(outside, staging + QStringLiteral("/Dupliqa 2.app/AppRun"));
                                 },
                                 false},
                      LayoutCase{"folderIsALink",
                                 [](const QString &staging, const dqtest::TempTree &tree) {
                                     const QString outside = tree.filePath(QStringLiteral("elsewhere/Dupliqa 2.app"));
                                     writeProgram(outside + QStringLiteral("/AppRun"), runnable);
                                     QFile::link(outside, staging + QStringLiteral("/Dupliqa 2.app"));
                                 },
                                 false},
                      LayoutCase{"otherNameAtTheTop",
                                 [](const QString &staging, const dqtest::TempTree &) {
                                     writeProgram(staging + QStringLiteral("/Dupliqa2/AppRun"), runnable);
                                 },
                                 false}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(BRMajorUpdateInstallerTest, NeverReplacesAnInstalledVersion)
{
    dqtest::TempTree tree;
    BRMajorUpdateInstaller installer(tree.filePath(QStringLiteral("Applications")));
    const QString mine = tree.write(QStringLiteral("Applications/Dupliqa 2.app/notes.txt"), "mine");
    writeProgram(installer.prepareStaging() + QStringLiteral("/Dupliqa 2.app/AppRun"), runnable);
    QString why;
    EXPECT_FALSE(installer.install(&why));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_FALSE(QFileInfo::exists(installer.programPath()));
}

TEST(BRMajorUpdateInstallerTest, NothingUnpackedIsNothingInstalled)
{
    dqtest::TempTree tree;
    BRMajorUpdateInstaller installer(tree.filePath(QStringLiteral("Applications")));
    QString why;
    EXPECT_FALSE(installer.install(&why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
