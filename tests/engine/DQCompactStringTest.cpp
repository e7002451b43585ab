#include "engine/DQCompactString.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {

QString repeated(QChar c, qsizetype count)
{
    return QString(count, c);
}

// Every text comes back exactly, whichever form holds it: null stays null and empty stays empty,
// the last inline length and the first one past it, Latin-1 past ASCII, text that needs UTF-16
// (short and long, surrogate pairs, the stand-ins for undecodable name bytes, a NUL).
TEST(DQCompactStringTest, everyTextComesBackExactly)
{
    struct Case
    {
        const char *label;
        QString text;
        bool onHeap;
    } const cases[] = {
        {"null", QString(), false},
        {"empty", QLatin1String(""), false},
        {"short", QStringLiteral("a.bin"), false},
        {"fifteen", repeated(QLatin1Char('x'), 15), false},
        {"sixteen", repeated(QLatin1Char('x'), 16), true},
        {"latin-1 accents", QStringLiteral("caf\u00e9 \u00ff"), false},
        {"long path", QStringLiteral("/home/someone/Pictures/2019/Holidays in the mountains/IMG_0001.JPG"), true},
        {"short utf-16", QStringLiteral("\u65e5\u672c"), true},
        {"surrogate pair", QStringLiteral("a\U0001F600b"), true},
        {"undecodable stand-in", QString(QChar(0xDC80)) + QStringLiteral("x"), true},
        {"embedded nul", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"), false},
        {"long utf-16", repeated(QChar(0x0416), 300), true},
    };
    for (const Case &c : cases) {
        const DQCompactString compact(c.text);
        EXPECT_EQ(compact.toString(), c.text) << c.label;
        EXPECT_EQ(compact.toString().isNull(), c.text.isNull()) << c.label;
        EXPECT_EQ(compact.isNull(), c.text.isNull()) << c.label;
        EXPECT_EQ(compact.size(), c.text.size()) << c.label;
        EXPECT_EQ(compact.isOnHeap(), c.onHeap) << c.label;

        // Latin-1 text is viewed in place; other text has no Latin-1 view.
        const bool latin1 = !c.text.isNull() &&
                            std::all_of(c.text.cbegin(), c.text.cend(), [](QChar ch) { return ch.unicode() < 0x100; });
        EXPECT_EQ(!compact.latin1().isNull(), latin1) << c.label;
        if (latin1) {
            EXPECT_EQ(QString(compact.latin1()), c.text) << c.label;
        }

        QString appended = QStringLiteral("/prefix/");
        compact.appendTo(appended);
        EXPECT_EQ(appended, QStringLiteral("/prefix/") + c.text) << c.label;
    }
}

// A moved-from string is null and the text lives on in its new place; assigning frees the old
// heap text (the sanitizer builds catch a leak or a double free here).
TEST(DQCompactStringTest, movingHandsTheTextOnAndLeavesNull)
{
    const QString longText = repeated(QChar(0x0416), 40);
    DQCompactString first(longText);
    DQCompactString second(std::move(first));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second.toString(), longText);

    DQCompactString third(QStringLiteral("replaced with a long enough text"));
    third = std::move(second);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(third.toString(), longText);

    DQCompactString &alias = third;
    third = std::move(alias);
    EXPECT_EQ(third.toString(), longText);
}

} // namespace
