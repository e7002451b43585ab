#include "engine/services/BRABTester.h"

#include "platform/DQUserDefaults.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

namespace {

const QString valuesKey = QStringLiteral("ABTesterValues");
// Written by an old version under this name; nothing reads it any more.
const QString obsoleteValuesKey = QStringLiteral("ABTesterValuesName");

const QString optionLetters = QStringLiteral("ABCD");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a decimal integer with an optional sign at position, skipping white space first, the way a
// text scanner does. Answers whether one was read; position moves past it only then.
bool scanInteger(const QString &text, qsizetype &position, int &value)
{
    qsizetype at = position;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    if (at >= text.size() || !isDigit(text.at(at)))
        return false;
    qint64 number = 0;
    while (at < text.size() && isDigit(text.at(at))) {
        // Saturate rather than overflow on a run of digits too long for a case number.
        number = std::min<qint64>(number * 10 + (text.at(at).unicode() - u'0'), std::numeric_limits<int>::max());
        ++at;
    }
    value = static_cast<int>(negative ? -number : number);
    position = at;
    return true;
}

} // namespace

BRABTester &BRABTester::sharedTester()
{
    // Lives for the whole process, like the defaults store it writes to.
    static BRABTester *const tester = new BRABTester(DQUserDefaults::standard());
    return *tester;
}

std::unique_ptr<BRABTester> BRABTester::createForTesting(DQUserDefaults &defaults)
{
    return std::unique_ptr<BRABTester>(new BRABTester(defaults));
}

BRABTester::BRABTester(DQUserDefaults &defaults) : m_defaults(defaults), m_activeCases{1}
{
    if (m_defaults.contains(obsoleteValuesKey))
        m_defaults.removeObject(obsoleteValuesKey);
    if (m_defaults.contains(valuesKey))
        parseStoredValues(m_defaults.stringForKey(valuesKey));
    else
        m_currentCases.insert(1, 0); // a first run starts in case 1, option A
}

void BRABTester::parseStoredValues(const QString &text)
{
    qsizetype position = 0;
    while (position < text.size()) {
        int caseNumber = 0;
        if (!scanInteger(text, position, caseNumber)) {
            // Not the start of a pair: skip to the next digit.
            ++position;
            while (position < text.size() && !isDigit(text.at(position)))
                ++position;
            continue;
        }
        while (position < text.size() && text.at(position).isSpace())
            ++position;
        const qsizetype lettersStart = position;
        while (position < text.size() && !isDigit(text.at(position)))
            ++position;
        m_currentCases.insert(caseNumber, caseOptionFromString(text.mid(lettersStart, position - lettersStart)));
    }
}

QString BRABTester::humanReadableValues()
{
    QMutexLocker locker(&m_mutex);
    if (!m_humanReadableValues)
        updateHumanReadableValues();
    return *m_humanReadableValues;
}

int BRABTester::optionForCase(int caseNumber)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_currentCases.constFind(caseNumber);
    if (found != m_currentCases.constEnd())
        return found.value();
    if (!m_activeCases.contains(caseNumber))
        return -1;
    updateHumanReadableValues();
    return m_currentCases.value(caseNumber, -1);
}

void BRABTester::setOption(int option, int forCase)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_currentCases.constFind(forCase);
    if (found != m_currentCases.constEnd() && found.value() == option)
        return;
    m_currentCases.insert(forCase, option);
    updateHumanReadableValues();
}

QString BRABTester::humanReadableValueForCase(int caseNumber)
{
    return humanReadableValueForOption(optionForCase(caseNumber));
}

QString BRABTester::humanReadableValueForOption(int option)
{
    if (option < 0 || option >= optionLetters.size())
        return {};
    return optionLetters.mid(option, 1);
}

int BRABTester::caseOptionFromString(const QString &string)
{
    if (string.size() != 1)
        return -1;
    return static_cast<int>(optionLetters.indexOf(string));
}

int BRABTester::numberOfOptionsForCase(int caseNumber) const
{
    Q_UNUSED(caseNumber);
    return 0;
}

int BRABTester::predefinedOptionForCase(int caseNumber) const
{
    Q_UNUSED(caseNumber);
    return -1;
}

void BRABTester::updateHumanReadableValues()
{
    QMutexLocker locker(&m_mutex);
    QString text;
    for (const int caseNumber : m_activeCases) {
        auto found = m_currentCases.find(caseNumber);
        if (found == m_currentCases.end()) {
            int option = predefinedOptionForCase(caseNumber);
            if (option == -1) {
                const int count = numberOfOptionsForCase(caseNumber);
                // bounded() draws uniformly, without the bias of a modulo.
                option = count > 0 ? static_cast<int>(QRandomGenerator::system()->bounded(count)) : -1;
            }
            found = m_currentCases.insert(caseNumber, option);
        }
        // An option without a letter (the upgrade offer may set any number) leaves its case out, so
        // the text never holds a pair that reads back differently.
        const QString letter = humanReadableValueForOption(found.value());
        if (!letter.isNull())
            text += QString::number(caseNumber) + letter;
    }
    m_humanReadableValues = text;
    m_defaults.setString(valuesKey, text);
}
