#include "selection/DQPatternedString.h"

#include "engine/services/DQStringAdditions.h"
#include "platform/DQPath.h"
#include "selection/DQCompiledPattern.h"

#include <limits>

namespace {

// The word copying adds, in the languages the desktop names copies in. Normalization form C like
// the names they are matched against (see DQCompiledPattern).
const QString kCopyWords = QStringLiteral("(copy|копия|kopie|copie|copia|копія|のコピー|-kopia|Cópia de)");

// Names of new folders, then of folders made from a selection.
const QString kNewFolderNames = QStringLiteral(
    "untitled folder|Neuer ordner|carpeta sin título|dossier sans titre|cartella senza titolo|Новая папка|"
    "名称未設定フォルダ|katalog bez nazwy|Pasta Sem Título|безіменна папка");
const QString kFolderWithItemsNames = QStringLiteral(
    "New Folder With Items|Neuer Ordner mit Objekten|Nueva carpeta con ítems|Nouveau dossier contenant des éléments|"
    "Nuova cartella con elementi|Новая папка с объектами|選択項目から作成したフォルダ|Nowy katalog z rzeczami|"
    "Nova Pasta Com Itens|Нова папка з елементами");

// In the classes below ",-," is a range of one character: "[ ,-,_]" holds the blank, the comma
// and the underscore, not the hyphen.
//
// No copy word begins with one of those separators, so a match never gains from giving back
// separators it took, nor from starting inside a run of them. The possessive "*+" / "++" and the
// look-behind say exactly that; they find the same matches as the plain "^[ ,-,_]*" and
// "[ ,-,_]+" forms, but in linear time, where the plain forms try every separator of a long run
// against every word (seconds for a name of a few thousand commas).
struct CopyPatterns
{
    DQCompiledPattern prefix{QStringLiteral("^[ ,-,_]*+") + kCopyWords + QStringLiteral("[ ,-,_]+")};
    DQCompiledPattern suffix{QStringLiteral("(?<![ ,-,_])[ ,-,_]++") + kCopyWords};
    DQCompiledPattern autonamed{QStringLiteral("^(") + kNewFolderNames + QLatin1Char('|') + kFolderWithItemsNames +
                                QStringLiteral(")$")};
};

const CopyPatterns &copyPatterns()
{
    // Made on first use; a function-local static is safe when two threads get here together.
    static const CopyPatterns patterns;
    return patterns;
}

bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Where the trailing number run of a name begins and ends: the text that the expression
// "([ ,-]+([0-9,]+|\([0-9,]+\)))+$" matches first (the comma is both a separator and a digit).
//
// That expression backtracks exponentially when a long run of separators and digits is followed
// by something else ("a, 1, 1, ... , 1x"), so its language is recognised here by hand: reading
// from the end towards the start, a small set of states tracks every way the text read so far can
// be cut into "separators, then digits or (digits)" blocks. The earliest position from which the
// rest of the name is made of whole blocks is where the match begins. One pass, no backtracking.
//
// Like "$", the run may also end just before one line terminator that closes the name.
std::optional<DQCompiledPattern::Match> numberSuffix(const QString &text)
{
    qsizetype end = text.size();
    if (end >= 2 && text.at(end - 2) == QLatin1Char('\r') && text.at(end - 1) == QLatin1Char('\n'))
        end -= 2;
    else if (end >= 1 && isLineTerminator(text.at(end - 1)))
        end -= 1;

    enum : unsigned {
        BlockEnd = 1u << 0,    // at the end of a block, nothing of it read yet
        Digits = 1u << 1,      // inside the digits of a plain block
        CloseParen = 1u << 2,  // read ")" of a bracketed block
        InnerDigits = 1u << 3, // inside the digits of a bracketed block
        OpenParen = 1u << 4,   // read "(" of a bracketed block
        Separators = 1u << 5,  // inside the separators that open a block: a whole block read
    };
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-');
    };
    const auto isDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',');
    };

    std::optional<qsizetype> start;
    unsigned states = BlockEnd;
    for (qsizetype i = end - 1; i >= 0 && states != 0; --i) {
        const QChar c = text.at(i);
        const bool separator = isSeparator(c);
        const bool digit = isDigit(c);
        unsigned next = 0;
        // A finished block may be preceded by another one.
        if (states & (BlockEnd | Separators)) {
            if (digit)
                next |= Digits;
            if (c == QLatin1Char(')'))
                next |= CloseParen;
        }
        if ((states & Digits) && digit)
            next |= Digits;
        if ((states & (Digits | OpenParen | Separators)) && separator)
            next |= Separators;
        if ((states & (CloseParen | InnerDigits)) && digit)
            next |= InnerDigits;
        if ((states & InnerDigits) && c == QLatin1Char('('))
            next |= OpenParen;
        states = next;
        if (states & Separators)
            start = i;
    }
    if (!start)
        return std::nullopt;
    return DQCompiledPattern::Match{*start, end};
}

} // namespace

DQPatternedString::DQPatternedString(const QString &string)
    : m_pathComponents(DQPath::pathComponents(string)), m_mainString(string)
{
    resetCurrentPathComponent();
}

void DQPatternedString::resetCurrentPathComponent()
{
    m_currentComponentIndex = quint64(m_pathComponents.size());
    moveToNextPathComponent();
}

void DQPatternedString::moveToNextPathComponent()
{
    if (m_currentComponentIndex == 0 || m_currentComponentIndex > quint64(m_pathComponents.size())) {
        m_currentComponentIndex = 0;
        m_currentPathComponent.reset();
        return;
    }
    --m_currentComponentIndex;
    QString component = m_pathComponents.at(qsizetype(m_currentComponentIndex));
    const QString extension = DQPath::pathExtension(component);
    if (!extension.isEmpty())
        component.chop(extension.size() + 1);
    // Linux names usually arrive precomposed, names copied from a Mac decomposed; the patterns
    // are precomposed, and so is every component they look at.
    m_currentPathComponent = component.normalized(QString::NormalizationForm_C);
}

void DQPatternedString::removePrefixCopyPattern()
{
    if (!m_currentPathComponent)
        return;
    QString &component = *m_currentPathComponent;
    const std::optional<DQCompiledPattern::Match> match = copyPatterns().prefix.findFirst(component);
    // A name that is nothing but "copy " keeps it: something must be left to compare.
    if (!match || match->start != 0 || match->end >= component.size())
        return;
    component.remove(0, match->end);
    addToRate(1);
}

void DQPatternedString::removeSufixCopyPattern()
{
    if (!m_currentPathComponent)
        return;
    QString &component = *m_currentPathComponent;

    const QList<DQCompiledPattern::Match> words = copyPatterns().suffix.findAll(component);
    for (auto it = words.crbegin(); it != words.crend(); ++it)
        component.remove(it->start, it->end - it->start);
    addToRate(quint64(words.size()));

    if (const std::optional<DQCompiledPattern::Match> number = numberSuffix(component)) {
        const QString matched = component.mid(number->start, number->end - number->start);
        // Saturates instead of overflowing on digit runs too long for 64 bits.
        addToRate(quint64(DQStringAdditions::agglutinateInteger(matched)));
        component.remove(number->start, number->end - number->start);
    }
}

bool DQPatternedString::isCurrentPathComponentAutonamed()
{
    if (!m_currentPathComponent)
        return false;
    removePrefixCopyPattern();
    removeSufixCopyPattern();
    return copyPatterns().autonamed.findFirst(*m_currentPathComponent).has_value();
}

void DQPatternedString::addToRate(quint64 amount)
{
    constexpr quint64 maximum = std::numeric_limits<quint64>::max();
    m_patternsRate = amount > maximum - m_patternsRate ? maximum : m_patternsRate + amount;
}
