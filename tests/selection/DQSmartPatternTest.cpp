/*
 * Checks which paths in a set of look-alikes are picked as copies, judging by the path text alone.
 * The first test runs the whole choice from a list of strings to the picked paths. The other two
 * build the patterned strings themselves and set rates and current components by hand, so that
 * grouping, the pick by rate and the equality check can each be tested without the scoring that
 * normally comes first.
 */
#include "selection/DQSmartPattern.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Form D splits U+00F3 into a plain "o" and the combining accent U+0301, giving a second spelling
// of the same visible name. The table needs both spellings because QString compares code units, so
// the picked path must come back in the form it was given.
QString decomposed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

struct PickCase
{
    const char *what;
    QStringList strings;
    // Compared as a list, so order counts: "copies of copies" goes in as copy copy, copy, plain
    // and must come out as copy, then copy copy. An empty list means that no path stands out.
    QStringList picked;
};

TEST(SmartPatternTest, picksTheCopiesAmongLookAlikes)
{
    const QString copyNamePrecomposed = QStringLiteral("/d/C\u00F3pia de report.pdf");
    const PickCase cases[] = {
        {"copy word", {"/d/report.pdf", "/d/report copy.pdf"}, {"/d/report copy.pdf"}},
        {"higher number", {"/d/report 2.pdf", "/d/report 3.pdf"}, {"/d/report 3.pdf"}},
        {"numbered beside the original",
         {"/d/report.pdf", "/d/report 2.pdf", "/d/report 3.pdf"},
         {"/d/report 2.pdf", "/d/report 3.pdf"}},
        {"copied folder", {"/p/a/f.txt", "/p/a copy/f.txt"}, {"/p/a copy/f.txt"}},
        {"untitled folder", {"/p/Untitled Folder/f.txt", "/p/photos/f.txt"}, {"/p/Untitled Folder/f.txt"}},
        {"every path in an untitled folder", {"/p/untitled folder/f.txt", "/q/Untitled Folder/f.txt"}, {}},
        {"decomposed copy prefix",
         {decomposed(copyNamePrecomposed), "/d/report.pdf"},
         {decomposed(copyNamePrecomposed)}},
        {"precomposed copy prefix", {copyNamePrecomposed, "/d/report.pdf"}, {copyNamePrecomposed}},
        {"copies of copies",
         {"/d/file copy copy.pdf", "/d/file copy.pdf", "/d/file.pdf"},
         {"/d/file copy.pdf", "/d/file copy copy.pdf"}},
        {"shared prefix, equal rates", {"/d/report.pdf", "/d/report-final.pdf"}, {}},
        {"unrelated folders", {"/x/a/f.txt", "/y/b/f.txt"}, {}},
        {"one string", {"/d/report copy.pdf"}, {}},
        {"no strings", {}, {}},
        {"the same path twice", {"/d/f.txt", "/d/f.txt"}, {}},
        {"bare file names", {"IMG_1.jpg", "IMG_1 copy.jpg"}, {"IMG_1 copy.jpg"}},
    };
    for (const PickCase &c : cases)
        EXPECT_EQ(DQSmartPattern(c.strings).getDuplicatePathStrings(), c.picked) << c.what;
}

TEST(SmartPatternTest, prefixesOfTheLongestComponentFormOneGroupOrderedByRate)
{
    // Built without strings because the helpers below work on the lists handed to them.
    DQSmartPattern pattern({});
    DQSmartPattern::PatternedStrings strings = pattern.patternedStringWithStrings(
        {"/d/rep.txt", "/d/other.txt", "/d/report-final.txt", "/d/report.txt", "/d/empty.txt"});
    // Matched to the paths by index: rep 3, other 0, report-final 2, report 1. The longest
    // component is "report-final"; "rep" and "report" are prefixes of it and "other" is not, so
    // three strings remain, sorted by rising rate.
    const quint64 rates[] = {3, 0, 2, 1, 0};
    for (qsizetype i = 0; i < strings.size(); ++i)
        strings[i]->setPatternsRate(rates[i]);
    strings[4]->setCurrentPathComponent(QString()); // an empty component joins no group

    const QList<DQSmartPattern::PatternedStrings> groups = pattern.groupingStringsArray(strings);
    ASSERT_EQ(groups.size(), 1);
    QStringList members;
    for (const auto &string : groups.first())
        members << string->mainString();
    EXPECT_EQ(members, (QStringList{"/d/report.txt", "/d/report-final.txt", "/d/rep.txt"}));

    // The group's rates are 1, 2 and 3. The string at the lowest rate is left out as the original,
    // and the rest keep their order.
    const DQSmartPattern::PatternedStrings high = pattern.getHightRatedStringsFromGroups(groups);
    ASSERT_EQ(high.size(), 2);
    EXPECT_EQ(high.at(0)->mainString(), QStringLiteral("/d/report-final.txt"));
    EXPECT_EQ(high.at(1)->mainString(), QStringLiteral("/d/rep.txt"));
}

TEST(SmartPatternTest, equalityNeedsEveryComponentPresentAndEqual)
{
    DQSmartPattern pattern({});
    EXPECT_FALSE(pattern.equalityCheckWithStringsArray({}));
    DQSmartPattern::PatternedStrings strings = pattern.patternedStringWithStrings({"/a/f.txt", "/b/f.pdf"});
    // Folders and extensions differ here, yet the strings count as equal: the component compared
    // first is the file name without its extension.
    EXPECT_TRUE(pattern.equalityCheckWithStringsArray(strings));
    // Only one string moves on, so the two now stand at different components.
    strings[1]->moveToNextPathComponent();
    EXPECT_FALSE(pattern.equalityCheckWithStringsArray(strings));
    // An absent component equals nothing, not even another absent one.
    for (const auto &string : strings)
        string->setCurrentPathComponent(std::nullopt);
    EXPECT_FALSE(pattern.equalityCheckWithStringsArray(strings));
}

} // namespace
