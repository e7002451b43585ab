/*
 * Tests the object that walks a path from its last component up to the root and strips copy
 * markers from the current one, raising a rate as it does. A copy word adds one to the rate, a
 * trailing number adds its value. Tables state the expected rest and rate for ordinary, automatic
 * and very long names. The last test then builds tens of thousands of short names and compares the
 * object with a slow reference made of plain expressions, so that both agree on odd mixes too.
 */
#include "selection/DQPatternedString.h"

#include "engine/services/DQStringAdditions.h"
#include "selection/DQCompiledPattern.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct Stripped
{
    QString component;
    quint64 rate = 0;
};

Stripped stripFileName(const QString &path)
{
    DQPatternedString string(path);
    string.removePrefixCopyPattern();
    string.removeSufixCopyPattern();
    return {string.currentPathComponent().value_or(QStringLiteral("<none>")), string.patternsRate()};
}

QString decomposed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

QString repeated(const QString &part, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

struct StripCase
{
    QString fileName;
    QString component;
    quint64 rate;
};

TEST(PatternedStringTest, copyWordsAndNumbersAreStrippedAndCounted)
{
    // The digits of a number suffix are joined across separators, so "2 3" counts 23 and "1,000"
    // counts 1000. "report copy 2" gives 1 for the word plus 2 for the number. A number needs a
    // separator before it and a closed bracket if it has one, so "report2" and "report (2" stay
    // whole.
    const StripCase cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report"), 0},
        {QStringLiteral("report copy.pdf"), QStringLiteral("report"), 1},
        {QStringLiteral("Report COPY.pdf"), QStringLiteral("Report"), 1},
        {QStringLiteral("report_copy.pdf"), QStringLiteral("report"), 1},
        {QStringLiteral("report, copy.pdf"), QStringLiteral("report"), 1},
        // The hyphen separates numbers, not copy words.
        {QStringLiteral("report-copy.pdf"), QStringLiteral("report-copy"), 0},
        {QStringLiteral("report-kopia.pdf"), QStringLiteral("report-kopia"), 0},
        {QStringLiteral("report -kopia.pdf"), QStringLiteral("report"), 1},
        {QStringLiteral("file copy copy.pdf"), QStringLiteral("file"), 2},
        {QStringLiteral("отчёт КОПИЯ.pdf"), QStringLiteral("отчёт"), 1},
        {QStringLiteral("写真 のコピー.jpg"), QStringLiteral("写真"), 1},
        {QStringLiteral("copy report.pdf"), QStringLiteral("report"), 1},
        // A name that is only the prefix keeps it.
        {QStringLiteral("copy .pdf"), QStringLiteral("copy "), 0},
        {QStringLiteral("report 2.pdf"), QStringLiteral("report"), 2},
        {QStringLiteral("report-2.pdf"), QStringLiteral("report"), 2},
        {QStringLiteral("report (12).pdf"), QStringLiteral("report"), 12},
        {QStringLiteral("report 1,000.pdf"), QStringLiteral("report"), 1000},
        {QStringLiteral("report 2 3.pdf"), QStringLiteral("report"), 23},
        {QStringLiteral("report copy 2.pdf"), QStringLiteral("report"), 3},
        {QStringLiteral("report2.pdf"), QStringLiteral("report2"), 0},
        {QStringLiteral("report (2.pdf"), QStringLiteral("report (2"), 0},
    };
    for (const StripCase &c : cases) {
        const Stripped result = stripFileName(QStringLiteral("/docs/") + c.fileName);
        EXPECT_EQ(result.component, c.component) << c.fileName.toStdString();
        EXPECT_EQ(result.rate, c.rate) << c.fileName.toStdString();
    }
}

TEST(PatternedStringTest, copyWordsMatchInEitherNormalizationForm)
{
    const QString precomposed = QStringLiteral("C\u00F3pia de foto.jpg");
    for (const QString &name : {precomposed, decomposed(precomposed), QStringLiteral("C\u00D3PIA DE foto.jpg"),
                                decomposed(QStringLiteral("C\u00D3PIA DE foto.jpg"))}) {
        const Stripped result = stripFileName(QStringLiteral("/p/") + name);
        EXPECT_EQ(result.component, QStringLiteral("foto")) << name.toStdString();
        // The whole phrase before "foto" is one marker, so it counts once, not once for each word.
        EXPECT_EQ(result.rate, 1u) << name.toStdString();
    }
}

TEST(PatternedStringTest, automaticFolderNamesAreRecognisedInAnyCaseAndForm)
{
    // A number or a copy word may follow the automatic name, but other text on either side makes
    // it an ordinary one.
    const struct
    {
        QString name;
        bool autonamed;
    } cases[] = {
        {QStringLiteral("untitled folder"), true},
        {QStringLiteral("Untitled Folder"), true},
        {QStringLiteral("untitled folder 2"), true},
        {QStringLiteral("untitled folder copy"), true},
        {QStringLiteral("Neuer Ordner"), true},
        {QStringLiteral("New Folder With Items"), true},
        {QStringLiteral("\u540D\u79F0\u672A\u8A2D\u5B9A\u30D5\u30A9\u30EB\u30C0"), true},
        {decomposed(QStringLiteral("\u540D\u79F0\u672A\u8A2D\u5B9A\u30D5\u30A9\u30EB\u30C0")), true},
        {decomposed(QStringLiteral("carpeta sin t\u00EDtulo")), true},
        {QStringLiteral("Nouveau dossier contenant des \u00E9l\u00E9ments"), true},
        {QStringLiteral("untitled folders"), false},
        {QStringLiteral("my untitled folder"), false},
        {QStringLiteral("photos"), false},
    };
    for (const auto &c : cases) {
        DQPatternedString string(QStringLiteral("/home/") + c.name);
        EXPECT_EQ(string.isCurrentPathComponentAutonamed(), c.autonamed) << c.name.toStdString();
    }
}

TEST(PatternedStringTest, theWalkClimbsFromTheFileNameToTheRootDroppingExtensions)
{
    DQPatternedString string(QStringLiteral("/a/b.x/c.txt"));
    // The list keeps the extensions. They are dropped only from the current component, and from
    // folders too: "b.x" is seen as "b" below.
    EXPECT_EQ(string.pathComponents(), (QStringList{"/", "a", "b.x", "c.txt"}));
    QStringList seen;
    while (string.currentPathComponent()) {
        seen << *string.currentPathComponent();
        string.moveToNextPathComponent();
    }
    EXPECT_EQ(seen, (QStringList{"c", "b", "a", "/"}));
    // A walk that has passed the root has no current component, but its index reads 0 and has not
    // wrapped below it.
    EXPECT_EQ(string.currentComponentIndex(), 0u);

    string.resetCurrentPathComponent();
    EXPECT_EQ(string.currentPathComponent(), QStringLiteral("c"));
    // Neither the walk nor the reset changes the path that the description gives back, extension
    // included.
    EXPECT_EQ(string.description(), QStringLiteral("/a/b.x/c.txt"));

    // A leading dot never starts an extension; a path without components has nothing to examine.
    EXPECT_EQ(DQPatternedString(QStringLiteral("/h/.bashrc")).currentPathComponent(), QStringLiteral(".bashrc"));
    EXPECT_FALSE(DQPatternedString(QString()).currentPathComponent().has_value());
}

TEST(PatternedStringTest, theRateSaturatesInsteadOfWrapping)
{
    // Forty nines do not fit 64 bits; the number itself stops at the largest signed value.
    const Stripped longDigits = stripFileName(QStringLiteral("/d/report ") + repeated(QStringLiteral("9"), 40));
    EXPECT_EQ(longDigits.component, QStringLiteral("report"));
    EXPECT_EQ(longDigits.rate, quint64(std::numeric_limits<qint64>::max()));

    DQPatternedString string(QStringLiteral("/d/report copy 5.txt"));
    // The sum has a limit of its own, the largest unsigned value. The copy word takes it from two
    // below that limit to one below, and adding 5 would then wrap round to 3.
    string.setPatternsRate(std::numeric_limits<quint64>::max() - 2);
    string.removeSufixCopyPattern();
    EXPECT_EQ(string.patternsRate(), std::numeric_limits<quint64>::max());
}

// Names of ten thousand characters. The plain expressions backtrack on them: the number suffix
// exponentially (twenty ", 1" before a letter already take minutes), the copy suffix
// quadratically (seconds for 5000 commas), so these would hang without the linear forms.
TEST(PatternedStringTest, pathologicalNamesAreStrippedCorrectly)
{
    constexpr qint64 saturated = std::numeric_limits<qint64>::max();
    // The digit class of the number suffix also holds the comma, so a name of commas alone is a
    // suffix without digits: it is stripped to nothing and adds 0. The 3333 ones of the third name
    // form a number far beyond 64 bits, hence the saturated rate.
    const struct
    {
        QString name;
        QString component;
        quint64 rate;
    } cases[] = {
        {QStringLiteral("a") + repeated(QStringLiteral(", 1"), 3333) + QStringLiteral("x"),
         QStringLiteral("a") + repeated(QStringLiteral(", 1"), 3333) + QStringLiteral("x"), 0},
        {QStringLiteral("a") + repeated(QStringLiteral(","), 9998) + QStringLiteral("x"),
         QStringLiteral("a") + repeated(QStringLiteral(","), 9998) + QStringLiteral("x"), 0},
        {QStringLiteral("a") + repeated(QStringLiteral(", 1"), 3333), QStringLiteral("a"), quint64(saturated)},
        {repeated(QStringLiteral(","), 10000), QString(), 0},
        {repeated(QStringLiteral(" _"), 5000) + QStringLiteral("x"),
         repeated(QStringLiteral(" _"), 5000) + QStringLiteral("x"), 0},
        {QStringLiteral("copy") + repeated(QStringLiteral(" "), 9995) + QStringLiteral("x"), QStringLiteral("x"), 1},
        {repeated(QStringLiteral(" "), 9996) + QStringLiteral("copy"), QString(), 1},
    };
    for (const auto &c : cases) {
        DQPatternedString string(c.name);
        string.removePrefixCopyPattern();
        string.removeSufixCopyPattern();
        // A component stripped to nothing is an empty string, not a missing value. The check must
        // come first because the next line dereferences it.
        ASSERT_TRUE(string.currentPathComponent().has_value());
        EXPECT_EQ(*string.currentPathComponent(), c.component) << c.name.left(12).toStdString();
        EXPECT_EQ(string.patternsRate(), c.rate) << c.name.left(12).toStdString();
        // Asks a fresh object, since the other one has been stripped by now; this check must cope
        // with long names as well.
        EXPECT_FALSE(DQPatternedString(c.name).isCurrentPathComponentAutonamed());
    }
}

// What the strip operations must do, by the plain expressions; fine on short names only.
Stripped referenceStrip(QString component)
{
    static const QString words = QStringLiteral("(copy|копия|kopie|copie|copia|копія|のコピー|-kopia|Cópia de)");
    // Inside the brackets ",-," is a range from comma to comma, so the class holds space, comma
    // and underscore but no hyphen. That is why "report-copy" stays whole, while "-kopia" brings
    // its own hyphen and still needs a separator before it.
    static const DQCompiledPattern prefix(QStringLiteral("^[ ,-,_]*") + words + QStringLiteral("[ ,-,_]+"));
    static const DQCompiledPattern suffix(QStringLiteral("[ ,-,_]+") + words);
    static const DQCompiledPattern number(
        QStringLiteral("([ ,-]+([0,1,2,3,4,5,6,7,8,9]+|\\([0,1,2,3,4,5,6,7,8,9]+\\)))+$"));
    quint64 rate = 0;
    // A prefix that reaches the end of the name is left in place, or "copy " would be stripped to
    // nothing.
    if (const auto match = prefix.findFirst(component); match && match->start == 0 && match->end < component.size()) {
        component.remove(0, match->end);
        ++rate;
    }
    const QList<DQCompiledPattern::Match> found = suffix.findAll(component);
    // Removes from the last match backwards, so that the offsets of the earlier matches stay
    // valid.
    for (auto it = found.crbegin(); it != found.crend(); ++it)
        component.remove(it->start, it->end - it->start);
    rate += quint64(found.size());
    // The number is looked for after the copy words are gone, so one that follows a word, as in
    // "report copy 2", is still found.
    if (const auto match = number.findFirst(component)) {
        rate += quint64(DQStringAdditions::agglutinateInteger(component.mid(match->start, match->end - match->start)));
        component.remove(match->start, match->end - match->start);
    }
    return {component, rate};
}

void forEachSequence(const QStringList &tokens, int maximumLength, const std::function<void(const QString &)> &visit)
{
    // A named std::function lets the lambda call itself. It goes depth first, visiting each name
    // before the longer ones that begin with it.
    const std::function<void(const QString &, int)> extend = [&](const QString &prefix, int length) {
        if (!prefix.isEmpty())
            visit(prefix);
        if (length == maximumLength)
            return;
        for (const QString &token : tokens)
            extend(prefix + token, length + 1);
    };
    extend(QString(), 0);
}

TEST(PatternedStringTest, strippingAgreesWithThePlainExpressionsOnEveryShortName)
{
    const struct
    {
        QStringList tokens;
        int maximumLength;
    } alphabets[] = {
        // Separators, digits, brackets and line ends: the number suffix.
        {{" ", ",", "-", "7", "(", ")", "x", "\n", "\r"}, 5},
        // Copy words among separators of both kinds.
        {{" ", ",", "_", "-", "copy", "x", "-kopia"}, 5},
    };
    int compared = 0;
    for (const auto &alphabet : alphabets) {
        forEachSequence(alphabet.tokens, alphabet.maximumLength, [&compared](const QString &name) {
            DQPatternedString string(name);
            string.removePrefixCopyPattern();
            string.removeSufixCopyPattern();
            const Stripped expected = referenceStrip(name);
            // A failed ASSERT leaves only this lambda, not the test, and the name is then not
            // counted.
            ASSERT_EQ(string.currentPathComponent(), expected.component) << name.toStdString();
            ASSERT_EQ(string.patternsRate(), expected.rate) << name.toStdString();
            ++compared;
        });
    }
    // Nine tokens give 9 + 81 + 729 + 6561 + 59049 = 66429 names and seven give 19607, 86036 in
    // all. The bound guards against a loop that compares next to nothing and passes.
    EXPECT_GT(compared, 60000);
}

} // namespace
