/*
 * Picks phrase keys from a parsed property list and turns them into localized texts. The
 * constructor takes the entry for the given index and makes one random draw: a scenario for index
 * 0, a phrase for the others. The two index members therefore mean different things by entry, and
 * nextPhrase() and randomPhrase() each suit just their own kind. Failures end in empty strings,
 * which callers have to expect.
 */
#include "scan-window/DQScanScenario.h"

#include "platform/DQBundle.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"

#include <QRandomGenerator>

namespace {

QVariant readPhraseFile()
{
    bool ok = false;
    const QByteArray data =
        DQBundle::dataForResource(QStringLiteral("ScanTextScenarios"), QStringLiteral("plist"), &ok);
    // The invalid value returned here leads the constructor into its error branch.
    if (!ok)
        return {};
    return DQPropertyList::read(data);
}

} // namespace

DQScanScenario::DQScanScenario(qint64 phrasesIndex) : DQScanScenario(phrasesIndex, readPhraseFile()) {}

DQScanScenario::DQScanScenario(qint64 phrasesIndex, const QVariant &phraseFile, RandomSource random)
    : m_random(random ? std::move(random) : RandomSource([] { return QRandomGenerator::global()->generate(); }))
{
    const QVariantList file = phraseFile.typeId() == QMetaType::QVariantList ? phraseFile.toList() : QVariantList();
    if (file.isEmpty()) {
        m_errorOpeningScenario = true;
        DQLog::write(QStringLiteral("Error openning Scenarios"));
        return;
    }
    m_currentPhraseIndex = 0;
    // An index outside the file leaves the list empty without setting the error flag, so
    // errorOpeningScenario() does not report this case.
    if (phrasesIndex >= 0 && phrasesIndex < file.size())
        m_scenariosArray = file.at(phrasesIndex).toList();
    if (m_scenariosArray.isEmpty())
        return;
    // The index that is not drawn stays 0, so a scenario begins with its first phrase.
    if (phrasesIndex == ScanningScenarios)
        m_currentScenarioIndex = randomIndex(m_scenariosArray.size());
    else
        m_currentPhraseIndex = randomIndex(m_scenariosArray.size());
}

QString DQScanScenario::randomPhrase() const
{
    if (m_errorOpeningScenario || m_currentPhraseIndex < 0 || m_currentPhraseIndex >= m_scenariosArray.size())
        return {};
    return textForPhraseKey(m_scenariosArray.at(m_currentPhraseIndex));
}

QString DQScanScenario::nextPhrase()
{
    if (m_errorOpeningScenario || m_scenariosArray.isEmpty())
        return {};
    const QVariantList scenario = currentScenario();
    // The index moves on past the phrase returned. With three phrases the calls use 0, 1 and 2,
    // and the fourth call draws a new scenario.
    if (m_currentPhraseIndex >= 0 && m_currentPhraseIndex < scenario.size())
        return textForPhraseKey(scenario.at(m_currentPhraseIndex++));

    // This scenario is used up: draw the next one and start it from its first phrase.
    m_currentScenarioIndex = randomIndex(m_scenariosArray.size());
    const QVariantList next = currentScenario();
    // Phrase 0 is returned by this very call, so the next one goes on with 1. If the drawn
    // scenario is empty, the next call draws again.
    m_currentPhraseIndex = 1;
    return next.isEmpty() ? QString() : textForPhraseKey(next.first());
}

QString DQScanScenario::textForPhraseKey(const QVariant &key)
{
    const QString text = key.typeId() == QMetaType::QString ? key.toString() : QString();
    if (text.isEmpty())
        return {};
    return DQLocalizedStrings::localizedString(text, QStringLiteral("Scenarios"));
}

QVariantList DQScanScenario::currentScenario() const
{
    if (m_currentScenarioIndex < 0 || m_currentScenarioIndex >= m_scenariosArray.size())
        return {};
    return m_scenariosArray.at(m_currentScenarioIndex).toList();
}

qint64 DQScanScenario::randomIndex(qint64 count) const
{
    // A random value of 10 with a count of 4 gives 2. The test for an empty list avoids a division
    // by zero.
    return count > 0 ? qint64(m_random() % quint64(count)) : 0;
}
