#pragma once

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <memory>
#include <optional>

class DQUserDefaults;

// Assigns the user to one option of every active A/B test case and remembers the assignment as a
// short text ("1A": case 1, option A) in the user defaults, so the same user stays in the same
// group across runs. The text tags the analytics version and the links to the maker's site; the
// upgrade offer reads and sets the option of case 1. Safe from any thread.
class BRABTester
{
public:
    // The process's tester on the standard user defaults, created on first use.
    static BRABTester &sharedTester();
    // A tester of its own on the given defaults, for tests.
    static std::unique_ptr<BRABTester> createForTesting(DQUserDefaults &defaults);

    BRABTester(const BRABTester &) = delete;
    BRABTester &operator=(const BRABTester &) = delete;

    // For each active case with an option, the case number followed by the option letter, in
    // active-case order. Computed (and stored) on first read.
    QString humanReadableValues();

    // The case's option, -1 for none. An active case without one is assigned one first.
    int optionForCase(int caseNumber);
    // Stores the option and rewrites the assignment text; nothing happens when it is already held.
    void setOption(int option, int forCase);
    // The letter of the case's option; a null string when the option has no letter.
    QString humanReadableValueForCase(int caseNumber);

    // 0 "A", 1 "B", 2 "C", 3 "D"; a null string for any other option.
    static QString humanReadableValueForOption(int option);
    // The inverse: "A" to "D" give 0 to 3, any other text -1.
    static int caseOptionFromString(const QString &string);

    // How many options a random draw picks from, and the fixed option of a case (-1 for none).
    // None of our cases is drawn at random: their first option is the default.
    int numberOfOptionsForCase(int caseNumber) const;
    int predefinedOptionForCase(int caseNumber) const;

    // Assigns every active case without an option, then recomputes and stores the assignment text.
    void updateHumanReadableValues();

    QList<int> activeCases() const { return m_activeCases; }

private:
    explicit BRABTester(DQUserDefaults &defaults);

    void parseStoredValues(const QString &text);

    DQUserDefaults &m_defaults;
    const QList<int> m_activeCases;

    // Held while the assignment is read or changed, and while its text is written to the defaults,
    // so a stored text is never older than the assignment. Recursive because a lookup may assign.
    QRecursiveMutex m_mutex;
    QMap<int, int> m_currentCases; // case number -> option, -1 for none
    std::optional<QString> m_humanReadableValues;
};
