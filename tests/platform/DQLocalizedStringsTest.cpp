/*
 * Checks the parser for .strings files, the lookup of texts by key and table, and the filling of
 * placeholders. The parser is given raw bytes, works out their encoding, and returns the entries
 * together with an error text that is empty on success. After a syntax error, the entries read
 * before it are kept. A lookup without a result answers the key itself, and the formatting tests
 * use this to supply their own formats.
 */
#include "platform/DQLocalizedStrings.h"

#include "platform/DQLog.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A missing fixture marks the test as failed but does not stop it; the caller then goes on with
// empty data.
QByteArray fixture(const char *name)
{
    QFile file(dqtest::fixturePath(QStringLiteral("platform/fixtures/strings/") + QString::fromUtf8(name)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

QHash<QString, QString> expectedEntries()
{
    // Shared by the UTF-8 and the UTF-16 fixture and by the re-encoded copies, so a change to the
    // fixture entries must be made here too.
    return {
        {QStringLiteral("plain"), QStringLiteral("Scan again")}, // a later entry replaces an earlier one
        {QStringLiteral("escapes"), QStringLiteral("Say \"hi\"\\ \n\tend\r")},
        {QStringLiteral("unicode"), QStringLiteral("caf\u00e9 \u00fcber \U0001F600")},
        {QStringLiteral("after.comment"), QStringLiteral("yes")},
        {QStringLiteral("unquoted_key-1.x"), QStringLiteral("unquoted.value-2")},
        {QStringLiteral("mixed"), QStringLiteral("bare")},
        {QStringLiteral("single"), QStringLiteral("quoted")},
        {QStringLiteral("Gr\u00f6\u00dfe"), QStringLiteral("Taille du fichier \u2014 \u00abok\u00bb")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("selfkey"), QStringLiteral("selfkey")},
        {QStringLiteral("slashes"), QStringLiteral("a // not a comment /* nor this */")},
        {QStringLiteral("octal"), QStringLiteral("AB")},
    };
}

TEST(DQLocalizedStrings, parsesEveryEntryShapeOfTheFormat)
{
    // Starts out filled so that the check below proves that a successful parse clears the text.
    QString error = QStringLiteral("stale");
    const QHash<QString, QString> entries = DQLocalizedStrings::parseStringsFile(fixture("entries.strings"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(entries, expectedEntries());
}

TEST(DQLocalizedStrings, readsUtf16AndByteOrderMarkedFilesLikeUtf8)
{
    QString error;
    EXPECT_EQ(DQLocalizedStrings::parseStringsFile(fixture("entries-utf16le.strings"), &error), expectedEntries());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    const QString text = QString::fromUtf8(fixture("entries.strings"));
    for (const auto encoding :
         {QStringConverter::Utf8, QStringConverter::Utf16BE, QStringConverter::Utf16LE, QStringConverter::Utf32LE}) {
        // A new encoder for each round, because the byte order mark is written only at the start
        // of its output. The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so
        // detection has to tell these two apart.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray data = encoder(text);
        EXPECT_EQ(DQLocalizedStrings::parseStringsFile(data, &error), expectedEntries())
            << QStringConverter::nameForEncoding(encoding);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST(DQLocalizedStrings, malformedTailKeepsTheEntriesBeforeIt)
{
    QString error;
    const QHash<QString, QString> entries = DQLocalizedStrings::parseStringsFile(fixture("malformed.strings"), &error);
    const QHash<QString, QString> expected{{QStringLiteral("first"), QStringLiteral("one")},
                                           {QStringLiteral("second"), QStringLiteral("two")}};
    EXPECT_EQ(entries, expected);
    // The error names the line of the fault, while the two entries before it survive.
    EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
}

TEST(DQLocalizedStrings, reportsEachKindOfSyntaxError)
{
    struct Case
    {
        const char *text;
        const char *problem;
    };
    const Case cases[] = {
        {"\"a\" = \"1\";\n\"b\" = \"2\"", "expected \";\""},
        {"\"a\" = \"1\";\n\"b\" = \"unterminated;", "expected a value"},
        {"\"a\" = \"1\";\n\"b\" = \"ends in a backslash\\", "expected a value"},
        {"\"a\" = \"1\";\n/* never closed", "unterminated comment"},
        {"\"a\" = \"1\";\n\"b\" \"2\";", "expected \"=\""},
        {"\"a\" = \"1\";\n\"b\" = ;", "expected a value"},
        {"\"a\" = \"1\";\n@b = \"2\";", "expected a key"},
        {"\"a\" = \"1\";\nb c = \"2\";", "expected \"=\""},
    };
    for (const Case &c : cases) {
        QString error;
        const QHash<QString, QString> entries = DQLocalizedStrings::parseStringsFile(QByteArray(c.text), &error);
        EXPECT_EQ(entries, (QHash<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")}})) << c.text;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.problem))) << c.text << " -> " << error.toStdString();
        // Together with the check of the beginning, this fixes both ends of the message and leaves
        // the wording between them free.
        EXPECT_TRUE(error.endsWith(QStringLiteral("line 2"))) << c.text << " -> " << error.toStdString();
    }
}

TEST(DQLocalizedStrings, missingTextAnswersTheKey)
{
    EXPECT_EQ(DQLocalizedStrings::localizedString(QStringLiteral("NoSuchKey_ForTesting")),
              QStringLiteral("NoSuchKey_ForTesting"));
    // Naming the table must give the same fallback as leaving it out.
    EXPECT_EQ(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_Remove"), QStringLiteral("Localizable")),
              QStringLiteral("ButtonTitle_Remove"));
}

TEST(DQLocalizedStrings, missingTableAnswersTheKeyAndIsLoggedOnce)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines << line; });
    const QString table = QStringLiteral("TableThatDoesNotExist");
    EXPECT_EQ(DQLocalizedStrings::localizedString(QStringLiteral("Key"), table), QStringLiteral("Key"));
    // A second key in the same missing table must not log again: the report is made per table, not
    // per key.
    EXPECT_EQ(DQLocalizedStrings::localizedString(QStringLiteral("Other"), table), QStringLiteral("Other"));
    // Detached before the assertion below, which returns from the test on failure and would leave
    // the sink holding a reference to a dead list.
    DQLog::setSinkForTesting(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).contains(table));
}

TEST(DQLocalizedStrings, formatFillsTheTextInOnePass)
{
    // The key stands in for the missing text, so it serves as the format.
    const QString key = QStringLiteral("Removed %@ of %@ files");
    // The first argument itself contains %@ and the second is %1. Filling in repeated passes would
    // put the second argument into the first, or treat %1 as a placeholder of QString::arg. In one
    // pass both come out as plain text.
    EXPECT_EQ(DQLocalizedStrings::format(key, QStringLiteral("Localizable"),
                                         QVariantList{QStringLiteral("50% %@"), QStringLiteral("%1")}),
              QStringLiteral("Removed 50% %@ of %1 files"));
    // Arguments may also be passed singly, with integers of different width and sign.
    EXPECT_EQ(DQLocalizedStrings::format(QStringLiteral("%d of %lu"), QStringLiteral("Localizable"), 3, quint64(7)),
              QStringLiteral("3 of 7"));
    QVariantList arguments{QStringLiteral("a"), QStringLiteral("b")};
    // A named, modifiable list must be spread over the placeholders just like the temporary above,
    // and not be taken as one single argument.
    EXPECT_EQ(DQLocalizedStrings::format(QStringLiteral("%@+%@"), QStringLiteral("Localizable"), arguments),
              QStringLiteral("a+b"));
}

} // namespace
