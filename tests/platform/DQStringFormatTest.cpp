/*
 * Checks printf-style formatting against a table of formats, arguments and exact expected texts.
 * The rows run through one parameterized test, so a new directive needs just a new row.
 */
#include "platform/DQStringFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char *format;
    // The variant's type counts: 18446744073709551615 is given as quint64, since it fits no signed
    // integer.
    QVariantList arguments;
    const char *expected;
};

class StringFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(StringFormat, fillsDirectivesInOnePass)
{
    const FormatCase &c = GetParam();
    // The left side is a std::string, so the texts are compared by content rather than by pointer,
    // and a mismatch prints as readable text.
    EXPECT_EQ(DQStringFormat::format(QString::fromUtf8(c.format), c.arguments).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Directives, StringFormat,
    ::testing::Values(
        FormatCase{"%@ %@", {QStringLiteral("12.5"), QStringLiteral("MB")}, "12.5 MB"},
        FormatCase{"%d files", {-3}, "-3 files"},
        FormatCase{"%i|%ld|%lld", {1, 2, 3}, "1|2|3"},
        FormatCase{"%lu and %llu", {quint64(18446744073709551615ULL), quint64(7)}, "18446744073709551615 and 7"},
        FormatCase{"100%%", {}, "100%"},
        FormatCase{"%li:%02li:%02li", {25, 1, 1}, "25:01:01"},
        FormatCase{"%02x", {10}, "0a"},
        FormatCase{"%.2f", {3.14159}, "3.14"},
        FormatCase{"%2$@ %1$@", {QStringLiteral("world"), QStringLiteral("hello")}, "hello world"},
        // An argument that looks like a directive is copied verbatim, never re-read.
        FormatCase{"[%@] [%@]", {QStringLiteral("50% %@ %1"), QStringLiteral("x")}, "[50% %@ %1] [x]"},
        // Too few arguments: the directive stays as written instead of reading garbage.
        FormatCase{"%@ and %@", {QStringLiteral("one")}, "one and %@"},
        FormatCase{"%k stays", {1}, "%k stays"},
        FormatCase{"trailing %", {}, "trailing %"},
        FormatCase{"%@", {QVariant()}, "(null)"},
        FormatCase{"%-4d|", {7}, "7   |"},
        FormatCase{"%05d", {-42}, "-0042"}));

} // namespace
