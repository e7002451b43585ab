/*
 * Checks that DQMemberFilter finds its text as a plain substring, ignoring case, in a path, a
 * title or either one, and that no character in the text acts as a pattern. The rows of one table
 * feed a single parameterized test body, so a new case needs only a new row. A separate test pins
 * down when a filter counts as empty.
 */
#include "engine/DQMemberFilter.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase
{
    // Becomes the test's name as well as the failure message, so it must be unique in the table
    // and hold only letters, digits and underscores, as GoogleTest requires.
    const char *label;
    DQMemberFilter::Field field;
    QString text;
    QString path;
    QString title;
    bool matches;
};

// Precomposed "é" (U+00E9) and the same letter decomposed (e + U+0301).
const QString precomposedCafe = QStringLiteral(u"Caf\u00e9");
// Five code units against four in the precomposed spelling, so a comparison without Unicode
// normalization would find them different. Both strings must stay above filterCases, which copies
// them during its own initialization.
const QString decomposedCafe = QStringLiteral(u"Cafe\u0301");

// The field decides the outcome: "Renamed" is only in the title, so Path misses it and PathOrTitle
// finds it. Rows with %, *, backslash and apostrophe pair literal hits with near misses: "a*c"
// must not find "abc". The upper-cased decomposed row needs case folding and normalization
// together.
const FilterCase filterCases[] = {
    {"ignoresCase", DQMemberFilter::Path, QStringLiteral("HOLIDAY"), QStringLiteral("/home/ann/holiday/a.jpg"),
     QStringLiteral("a"), true},
    {"titleFieldIgnoresTheFolders", DQMemberFilter::Title, QStringLiteral("holiday"),
     QStringLiteral("/home/ann/holiday/a.jpg"), QStringLiteral("a"), false},
    {"pathFieldIgnoresTheTitle", DQMemberFilter::Path, QStringLiteral("Renamed"), QStringLiteral("/home/ann/a.jpg"),
     QStringLiteral("Renamed"), false},
    {"eitherFieldMay", DQMemberFilter::PathOrTitle, QStringLiteral("Renamed"), QStringLiteral("/home/ann/a.jpg"),
     QStringLiteral("Renamed"), true},
    {"percentIsLiteral", DQMemberFilter::Path, QStringLiteral("50%"), QStringLiteral("/p/discount 50% off.pdf"),
     QStringLiteral("discount 50% off"), true},
    {"percentDoesNotMatchOtherText", DQMemberFilter::Path, QStringLiteral("50%"), QStringLiteral("/p/discount 50 off"),
     QStringLiteral("discount 50 off"), false},
    {"apostropheIsLiteral", DQMemberFilter::Title, QStringLiteral("it's"), QStringLiteral("/p/It's mine.txt"),
     QStringLiteral("It's mine"), true},
    {"backslashIsLiteral", DQMemberFilter::Path, QStringLiteral("a\\b"), QStringLiteral("/p/a\\b.txt"),
     QStringLiteral("a\\b"), true},
    {"backslashIsNotDropped", DQMemberFilter::Path, QStringLiteral("a\\b"), QStringLiteral("/p/ab.txt"),
     QStringLiteral("ab"), false},
    {"formatSpecifierIsLiteral", DQMemberFilter::Path, QStringLiteral("%@"), QStringLiteral("/p/x%@y"),
     QStringLiteral("x%@y"), true},
    {"formatSpecifierIsNotAWildcard", DQMemberFilter::Path, QStringLiteral("%@"), QStringLiteral("/p/anything"),
     QStringLiteral("anything"), false},
    {"asteriskIsNotAWildcard", DQMemberFilter::Path, QStringLiteral("a*c"), QStringLiteral("/p/abc"),
     QStringLiteral("abc"), false},
    {"decomposedNameMatchesPrecomposedText", DQMemberFilter::Path, precomposedCafe,
     QStringLiteral("/p/") + decomposedCafe + QStringLiteral(".txt"), decomposedCafe, true},
    {"precomposedNameMatchesDecomposedText", DQMemberFilter::Title, decomposedCafe.toUpper(),
     QStringLiteral("/p/") + precomposedCafe + QStringLiteral(".txt"), precomposedCafe, true},
    {"emptyTextMatchesEverything", DQMemberFilter::Path, QString(), QStringLiteral("/p/x"), QStringLiteral("x"), true},
};

class MemberFilterCases : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(MemberFilterCases, matchesThePlainText)
{
    const FilterCase &c = GetParam();
    const DQMemberFilter filter{c.field, c.text};
    EXPECT_EQ(filter.matches(c.path, c.title), c.matches) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, MemberFilterCases, ::testing::ValuesIn(filterCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) { return info.param.label; });

// A default-constructed filter is empty, but a single space is real text to search for, so the
// text must not be trimmed before the check.
TEST(MemberFilter, onlyAnEmptyTextMeansNoFilter)
{
    EXPECT_TRUE(DQMemberFilter().isEmpty());
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_FALSE((DQMemberFilter{DQMemberFilter::Path, QStringLiteral(" ")}).isEmpty());
}

} // namespace
