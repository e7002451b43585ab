#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

// The changing phrases of the scan window's status lines, from the bundled phrase file
// "ScanTextScenarios" (texts in the strings table "Scenarios"). The file is an array of five
// entries: 0 a list of scenarios, each an ordered list of phrase keys shown one after another
// while a scan runs; 1 to 4 a list of phrase keys each, of which one is picked at random: 1 after
// a scan that found duplicates, 2 after one that found nothing, 3 after a scan error, 4 for the
// status line at scan start.
//
// A source reads the file once, when it is made. Index 0 is stepped through with nextPhrase();
// for indexes 1 to 4 the phrase is chosen at creation and randomPhrase() answers it. A file that
// cannot be read, a missing entry or an empty list gives empty phrases.
class DQScanScenario
{
public:
    enum PhrasesIndex : qint64 {
        ScanningScenarios = 0,
        FoundDuplicatesPhrases = 1,
        NothingFoundPhrases = 2,
        ScanErrorPhrases = 3,
        ScanStartPhrases = 4,
    };
    // A uniform 32-bit random number.
    using RandomSource = std::function<quint32()>;

    explicit DQScanScenario(qint64 phrasesIndex);
    // The same over an already read file (the root array) and with a given random source; an
    // invalid or empty file counts as unreadable.
    DQScanScenario(qint64 phrasesIndex, const QVariant &phraseFile, RandomSource random = {});

    // Indexes 1 to 4: the text of the phrase chosen at creation; empty when there is none.
    QString randomPhrase() const;
    // Index 0: the next phrase of the current scenario; once it is used up, the first phrase of a
    // newly drawn scenario (which may be the same one again).
    QString nextPhrase();

    bool errorOpeningScenario() const { return m_errorOpeningScenario; }
    void setErrorOpeningScenario(bool error) { m_errorOpeningScenario = error; }

    qint64 currentScenarioIndex() const { return m_currentScenarioIndex; }
    qint64 currentPhraseIndex() const { return m_currentPhraseIndex; }

    // The text of a phrase key: its entry in the "Scenarios" table (the key itself when missing).
    static QString textForPhraseKey(const QVariant &key);

private:
    QVariantList currentScenario() const;
    qint64 randomIndex(qint64 count) const;

    QVariantList m_scenariosArray;
    qint64 m_currentScenarioIndex = 0;
    qint64 m_currentPhraseIndex = 0;
    bool m_errorOpeningScenario = false;
    RandomSource m_random;
};
