/*
 * Checks the lookup of files in the Qt resource system by name and type, and the reading of their
 * bytes. Localizable.strings in the strings folder serves as the known resource, so it must be
 * compiled into the test program.
 */
#include "platform/DQBundle.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DQBundle, findsAResourceByNameAndTypeInAnyFolder)
{
    const QString expected = QStringLiteral(":/strings/Localizable.strings");
    EXPECT_EQ(DQBundle::pathForResource(QStringLiteral("Localizable"), QStringLiteral("strings")), expected);
    EXPECT_EQ(DQBundle::pathForResource(QStringLiteral("Localizable.strings"), QString()), expected);
    EXPECT_EQ(DQBundle::pathForResource(QStringLiteral("strings/Localizable"), QStringLiteral("strings")), expected);
}

TEST(DQBundle, missingResourcesAnswerNothing)
{
    EXPECT_TRUE(DQBundle::pathForResource(QStringLiteral("Localizable"), QStringLiteral("plist")).isEmpty());
    // Without a type the name has to carry its extension; "Localizable" alone does not match
    // Localizable.strings.
    EXPECT_TRUE(DQBundle::pathForResource(QStringLiteral("Localizable"), QString()).isEmpty());
    EXPECT_TRUE(DQBundle::pathForResource(QStringLiteral("strings"), QString()).isEmpty()); // a folder
    EXPECT_TRUE(DQBundle::pathForResource(QString(), QStringLiteral("strings")).isEmpty());
    // A folder given in the name is binding: the file exists under strings, but the search does
    // not fall back to it.
    EXPECT_TRUE(DQBundle::pathForResource(QStringLiteral("images/Localizable"), QStringLiteral("strings")).isEmpty());

    // Starts with the opposite of the expected value, so the check fails if the call leaves the
    // flag untouched.
    bool ok = true;
    EXPECT_TRUE(DQBundle::dataForResource(QStringLiteral("NoSuchResource"), QStringLiteral("plist"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(DQBundle, dataForResourceAnswersTheBundledBytes)
{
    QFile file(QStringLiteral(":/strings/Localizable.strings"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool ok = false;
    EXPECT_EQ(DQBundle::dataForResource(QStringLiteral("Localizable"), QStringLiteral("strings"), &ok), file.readAll());
    EXPECT_TRUE(ok);
}

} // namespace
