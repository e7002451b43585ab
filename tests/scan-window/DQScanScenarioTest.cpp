#include "scan-window/DQScanScenario.h"

#include "platform/DQBundle.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"

#include <QStringList>

#include <deque>
#include <gtest/gtest.h>

namespace {

// Answers the given numbers in turn, then 0.
DQScanScenario::RandomSource sequence(std::deque<quint32> numbers)
{
    auto shared = std::make_shared<std::deque<quint32>>(std::move(numbers));
    return [shared]() -> quint32 {
        if (shared->empty())
            return 0;
        const quint32 next = shared->front();
        shared->pop_front();
        return next;
    };
}

QVariantList keys(const QStringList &list)
{
    QVariantList result;
    for (const QString &key : list)
        result.append(key);
    return result;
}

QVariantList bundledFile()
{
    const QVariant file = DQPropertyList::read(DQBundle::dataForResource("ScanTextScenarios", "plist"));
    return file.toList();
}

QStringList texts(const QVariantList &phraseKeys)
{
    QStringList result;
    for (const QVariant &key : phraseKeys)
        result.append(DQLocalizedStrings::localizedString(key.toString(), "Scenarios"));
    return result;
}

} // namespace

TEST(DQScanScenarioTest, bundledFileHasFiveListsOfTranslatedPhrases)
{
    const QVariantList file = bundledFile();
    ASSERT_EQ(file.size(), 5);
    QVariantList allKeys;
    const QVariantList scenarios = file.at(0).toList();
    ASSERT_FALSE(scenarios.isEmpty());
    for (const QVariant &scenario : scenarios) {
        ASSERT_FALSE(scenario.toList().isEmpty());
        allKeys += scenario.toList();
    }
    for (int index = 1; index < 5; ++index) {
        ASSERT_FALSE(file.at(index).toList().isEmpty()) << index;
        allKeys += file.at(index).toList();
    }
    for (const QVariant &key : allKeys) {
        const QString text = DQLocalizedStrings::localizedString(key.toString(), "Scenarios");
        EXPECT_NE(text, key.toString()) << "no text for " << key.toString().toStdString();
        EXPECT_FALSE(text.isEmpty());
    }
}

TEST(DQScanScenarioTest, bundledScanningPhrasesFollowOneScenarioInOrder)
{
    const QVariantList scenarios = bundledFile().at(0).toList();
    for (int attempt = 0; attempt < 5; ++attempt) {
        DQScanScenario source(DQScanScenario::ScanningScenarios);
        ASSERT_FALSE(source.errorOpeningScenario());
        const QStringList expected = texts(scenarios.at(source.currentScenarioIndex()).toList());
        QStringList shown;
        for (qsizetype step = 0; step < expected.size(); ++step)
            shown.append(source.nextPhrase());
        EXPECT_EQ(shown, expected);
        // The next phrase opens a scenario of the file again.
        const QString opening = source.nextPhrase();
        EXPECT_EQ(opening, texts(scenarios.at(source.currentScenarioIndex()).toList()).first());
    }
}

TEST(DQScanScenarioTest, bundledMomentPhrasesComeFromTheirOwnList)
{
    const QVariantList file = bundledFile();
    for (qint64 index = 1; index < 5; ++index) {
        const QStringList allowed = texts(file.at(index).toList());
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString phrase = DQScanScenario(index).randomPhrase();
            EXPECT_TRUE(allowed.contains(phrase)) << index << " " << phrase.toStdString();
        }
    }
}

TEST(DQScanScenarioTest, usedUpScenarioContinuesWithTheFirstPhraseOfANewlyDrawnOne)
{
    const QVariantList file{QVariant(QVariantList{keys({"A", "B", "C"}), keys({"X", "Y"})})};
    // Draws scenario 0 at creation, then scenario 1 when it is used up, then scenario 0 again.
    DQScanScenario source(DQScanScenario::ScanningScenarios, file, sequence({0, 1, 2}));
    QStringList shown;
    for (int step = 0; step < 7; ++step)
        shown.append(source.nextPhrase());
    // Keys missing from the table show as themselves.
    EXPECT_EQ(shown, (QStringList{"A", "B", "C", "X", "Y", "A", "B"}));
}

TEST(DQScanScenarioTest, momentPhraseIsTheOneDrawnAtCreation)
{
    const QVariantList file{QVariant(QVariantList{}), keys({"F1", "F2", "F3"}), keys({"N1"}), QVariant(QVariantList{}),
                            keys({"S1", "S2"})};
    EXPECT_EQ(DQScanScenario(DQScanScenario::FoundDuplicatesPhrases, file, sequence({5})).randomPhrase(), "F3");
    EXPECT_EQ(DQScanScenario(DQScanScenario::NothingFoundPhrases, file, sequence({7})).randomPhrase(), "N1");
    EXPECT_EQ(DQScanScenario(DQScanScenario::ScanStartPhrases, file, sequence({3})).randomPhrase(), "S2");
    const DQScanScenario once(DQScanScenario::FoundDuplicatesPhrases, file, sequence({1, 2}));
    EXPECT_EQ(once.randomPhrase(), "F2");
    EXPECT_EQ(once.randomPhrase(), "F2");
}

TEST(DQScanScenarioTest, unreadableFileGivesEmptyPhrasesAndIsLogged)
{
    QStringList lines;
    DQLog::setSinkForTesting([&lines](const QString &line) { lines.append(line); });
    const QVariant cases[] = {QVariant(), QVariant(QVariantList{}), QVariant(QVariantMap{{"a", 1}}), QVariant("x")};
    for (const QVariant &file : cases) {
        DQScanScenario scanning(DQScanScenario::ScanningScenarios, file);
        EXPECT_TRUE(scanning.errorOpeningScenario());
        EXPECT_EQ(scanning.nextPhrase(), "");
        DQScanScenario moment(DQScanScenario::ScanStartPhrases, file);
        EXPECT_EQ(moment.randomPhrase(), "");
    }
    DQLog::setSinkForTesting(nullptr);
    EXPECT_EQ(lines.size(), 2 * std::size(cases));
    EXPECT_TRUE(lines.contains("Error openning Scenarios"));
}

TEST(DQScanScenarioTest, missingOrEmptyListsGiveEmptyPhrases)
{
    const QVariantList shortFile{QVariant(QVariantList{QVariant(QVariantList{}), keys({"Only"})}), keys({"F1"})};
    // Index beyond the file.
    EXPECT_EQ(DQScanScenario(DQScanScenario::ScanStartPhrases, shortFile).randomPhrase(), "");
    // An empty list.
    const QVariantList emptyLists(5, QVariant(QVariantList{}));
    EXPECT_EQ(DQScanScenario(DQScanScenario::NothingFoundPhrases, emptyLists).randomPhrase(), "");
    DQScanScenario noScenarios(DQScanScenario::ScanningScenarios, emptyLists);
    EXPECT_EQ(noScenarios.nextPhrase(), "");
    EXPECT_FALSE(noScenarios.errorOpeningScenario());
    // An empty scenario is used up at once: the next one drawn takes over.
    DQScanScenario withEmpty(DQScanScenario::ScanningScenarios, shortFile, sequence({0, 1}));
    EXPECT_EQ(withEmpty.nextPhrase(), "Only");
    // Non-text entries show nothing.
    const QVariantList odd{QVariant(QVariantList{QVariant(QVariantList{42, QVariantMap{}})})};
    DQScanScenario oddSource(DQScanScenario::ScanningScenarios, odd);
    EXPECT_EQ(oddSource.nextPhrase(), "");
    EXPECT_EQ(oddSource.nextPhrase(), "");
}
