/*
 * Exercises a settings store that looks a key up in three layers: command-line arguments, then
 * saved values, then registered defaults. The fixture gives each test its own folder; stores
 * opened on its path share one property list file, so opening a second store plays the part of a
 * program restart. Tests read results through the store's getters, its change signal, or straight
 * from the file when they need to know what was really saved. Changes reach the file on
 * synchronize, by a scheduled write, or when the store is destroyed.
 */
#include "platform/DQUserDefaults.h"

#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTime>

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The two limits at which integer conversions are expected to stop instead of wrapping round.
constexpr quint64 kUInt64Max = std::numeric_limits<quint64>::max();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Fixes the time zone, so expected dates do not depend on the machine's settings.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

class UserDefaultsTest : public ::testing::Test
{
protected:
    QString settingsPath() const { return m_tree.filePath(QStringLiteral("prefs/com.orvane.Dupliqa.plist")); }
    // Each call builds a new store on the same path, so what it knows of earlier changes comes
    // from the file.
    std::unique_ptr<DQUserDefaults> open() const { return std::make_unique<DQUserDefaults>(settingsPath()); }
    // Reads the file without going through a store. Anything but a dictionary comes out as an
    // empty map.
    QVariantMap fileContents() const { return DQPropertyList::readFile(settingsPath()).toMap(); }

    // Outlives the stores, which are local to the tests, so a store that saves on destruction
    // still finds its folder.
    dqtest::TempTree m_tree;
};

// --- domains ---

TEST_F(UserDefaultsTest, lookupGoesArgumentsThenPersistentThenRegistered)
{
    // All eight combinations of the three layers, with the one that must win.
    const struct
    {
        bool argument, persistent, registered;
        const char *expected; // nullptr: absent
    } rows[] = {
        {false, false, false, nullptr},    {false, false, true, "registered"}, {false, true, false, "persistent"},
        {false, true, true, "persistent"}, {true, false, false, "argument"},   {true, false, true, "argument"},
        {true, true, false, "argument"},   {true, true, true, "argument"},
    };
    const QString key = QStringLiteral("ScanFolder");
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "argument " << row.argument << " persistent " << row.persistent
                                        << " registered " << row.registered);
        // The store of the previous row has saved its value on destruction. Left there,
        // "persistent" would turn up in a row such as the fifth, which expects no saved value.
        QFile::remove(settingsPath());
        const auto defaults = open();
        if (row.argument)
            defaults->setArgumentDomain({QStringLiteral("dupliqa"), QStringLiteral("-ScanFolder"), "argument"});
        if (row.persistent)
            defaults->setString(key, QStringLiteral("persistent"));
        if (row.registered)
            defaults->registerDefaults({{key, QStringLiteral("registered")}});
        EXPECT_EQ(defaults->contains(key), row.expected != nullptr);
        EXPECT_EQ(defaults->objectForKey(key), row.expected ? QVariant(QString::fromLatin1(row.expected)) : QVariant());
        // Asks about the saved layer alone, so it must be true even where an argument hides the
        // saved value.
        EXPECT_EQ(defaults->hasPersistentValue(key), row.persistent);
    }
}

TEST_F(UserDefaultsTest, anAbsentKeyIsDistinctFromAStoredNo)
{
    const auto defaults = open();
    const QString key = QStringLiteral("ShowTutorial");
    EXPECT_FALSE(defaults->contains(key));
    EXPECT_FALSE(defaults->objectForKey(key).isValid());
    // The bool getter gives the same answer for an absent key and a stored false, so code that
    // cares about the difference has to ask contains first.
    EXPECT_FALSE(defaults->boolForKey(key));

    defaults->registerDefaults({{QStringLiteral("Registered"), false}});
    EXPECT_TRUE(defaults->contains(QStringLiteral("Registered")));
    // A registered default makes the key present but does not count as saved.
    EXPECT_FALSE(defaults->hasPersistentValue(QStringLiteral("Registered")));

    defaults->setBool(key, false);
    EXPECT_TRUE(defaults->contains(key));
    EXPECT_TRUE(defaults->hasPersistentValue(key));
    // The stored false is a real value, unlike the invalid variant that the absent key gave above.
    EXPECT_EQ(defaults->objectForKey(key), QVariant(false));

    defaults->removeObject(key);
    EXPECT_FALSE(defaults->contains(key));
}

TEST_F(UserDefaultsTest, registeringMergesWithEarlierRegistrations)
{
    const auto defaults = open();
    defaults->registerDefaults({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}});
    // Merging goes key by key: B changes from 2 to 3, C is added, and A stays although the second
    // map does not name it.
    defaults->registerDefaults({{QStringLiteral("B"), 3}, {QStringLiteral("C"), 4}});
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("A")), 1);
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("B")), 3);
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("C")), 4);
}

TEST_F(UserDefaultsTest, theArgumentDomainTakesKeyValuePairsOnly)
{
    const auto defaults = open();
    // A key is a word with one leading dash, followed by a value. -Lone is skipped because -Next
    // comes after it and is a key itself, yet -Offset accepts -5, since that is a number. Words
    // with two dashes, loose words and a key at the end are passed over.
    defaults->setArgumentDomain({"/usr/bin/dupliqa", "-ShowTutorial", "NO", "plain", "-Lone", "-Next", "value",
                                 "--long-option", "x", "-Offset", "-5", "-Empty", "", "-Trailing"});
    // Arguments stay texts; it is the bool getter that turns "NO" into false.
    EXPECT_EQ(defaults->objectForKey(QStringLiteral("ShowTutorial")), QVariant(QStringLiteral("NO")));
    EXPECT_FALSE(defaults->boolForKey(QStringLiteral("ShowTutorial")));
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("Next")), QStringLiteral("value"));
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("Offset")), -5);
    // An empty text is a value like any other, so -Empty counts as present.
    EXPECT_TRUE(defaults->contains(QStringLiteral("Empty")));
    // Both -long-option and long-option are tried, so a double dash must not leave a key behind
    // with either one or two dashes removed.
    for (const char *ignored :
         {"Lone", "Trailing", "-long-option", "long-option", "plain", "x", "5", "/usr/bin/dupliqa"})
        EXPECT_FALSE(defaults->contains(QString::fromLatin1(ignored))) << ignored;

    // A new command line replaces the old one.
    defaults->setArgumentDomain({"-ShowTutorial", "YES"});
    // This list has no program path in front, so its first word must be read as a key too.
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("ShowTutorial")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("Next")));
}

// --- typed getters ---

TEST_F(UserDefaultsTest, typedGettersConvertSensiblyOrAnswerZero)
{
    const struct
    {
        const char *name;
        QVariant stored;
        // A number is true unless it is 0. Texts go by their words or their number, so YES and -42
        // are true, while NO, 0 and banana are false.
        bool asBool;
        // Out-of-range values stop at the limit, so the unsigned maximum and 1e30 both give the
        // signed maximum. Fractions are cut towards zero: -3.5 gives -3.
        qint64 asInteger;
        // Negative numbers give 0 rather than wrapping to a huge value, so -7 does not become
        // 18446744073709551609.
        quint64 asUnsigned;
        // 18446744073709551615 has no exact double; the nearest is 18446744073709551616, hence the
        // expected value ending in 6.
        double asDouble;
        QString asString;
    } rows[] = {
        {"bool YES", true, true, 1, 1, 1, QStringLiteral("1")},
        {"bool NO", false, false, 0, 0, 0, QStringLiteral("0")},
        {"zero", qint64(0), false, 0, 0, 0, QStringLiteral("0")},
        {"negative integer", qint64(-7), true, -7, 0, -7, QStringLiteral("-7")},
        {"uint64 max", kUInt64Max, true, kInt64Max, kUInt64Max, 18446744073709551616.0,
         QStringLiteral("18446744073709551615")},
        {"real", 2.75, true, 2, 2, 2.75, QStringLiteral("2.75")},
        {"negative real", -3.5, true, -3, 0, -3.5, QStringLiteral("-3.5")},
        {"huge real", 1e30, true, kInt64Max, kUInt64Max, 1e30, QStringLiteral("1e+30")},
        {"string YES", QStringLiteral("YES"), true, 0, 0, 0, QStringLiteral("YES")},
        {"string NO", QStringLiteral("NO"), false, 0, 0, 0, QStringLiteral("NO")},
        {"string true", QStringLiteral("true"), true, 0, 0, 0, QStringLiteral("true")},
        {"string false", QStringLiteral("false"), false, 0, 0, 0, QStringLiteral("false")},
        {"string 1", QStringLiteral("1"), true, 1, 1, 1, QStringLiteral("1")},
        {"string 0", QStringLiteral("0"), false, 0, 0, 0, QStringLiteral("0")},
        {"string negative", QStringLiteral("-42"), true, -42, 0, -42, QStringLiteral("-42")},
        {"string uint64 max", QStringLiteral("18446744073709551615"), true, kInt64Max, kUInt64Max,
         18446744073709551616.0, QStringLiteral("18446744073709551615")},
        {"string real with spaces", QStringLiteral(" 12.5 "), true, 12, 12, 12.5, QStringLiteral(" 12.5 ")},
        {"string word", QStringLiteral("banana"), false, 0, 0, 0, QStringLiteral("banana")},
        {"date", utc(2020, 1, 2, 3, 4, 5), false, 0, 0, 0, QString()},
        {"data", QByteArray("12"), false, 0, 0, 0, QString()},
        {"array", QVariantList{qint64(1)}, false, 0, 0, 0, QString()},
        {"dictionary", QVariantMap{{QStringLiteral("a"), true}}, false, 0, 0, 0, QString()},
    };
    // One store and one key serve all rows, so every step also replaces a value of one type with
    // another and would show leftovers of the old one.
    const auto defaults = open();
    const QString key = QStringLiteral("Value");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        defaults->setObject(key, row.stored);
        EXPECT_EQ(defaults->boolForKey(key), row.asBool);
        EXPECT_EQ(defaults->integerForKey(key), row.asInteger);
        EXPECT_EQ(defaults->unsigned64ForKey(key), row.asUnsigned);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey(key), row.asDouble);
        EXPECT_EQ(defaults->stringForKey(key).toStdString(), row.asString.toStdString());
        const bool isDate = row.stored.metaType().id() == QMetaType::QDateTime;
        EXPECT_EQ(defaults->dateForKey(key).isValid(), isDate);
        // Testing for emptiness is enough because the data, array and dictionary samples all have
        // contents. The getters must answer an empty result for any other type, even for a text
        // that looks like a number.
        EXPECT_EQ(defaults->dataForKey(key).isEmpty(), row.stored.metaType().id() != QMetaType::QByteArray);
        EXPECT_EQ(defaults->arrayForKey(key).isEmpty(), row.stored.metaType().id() != QMetaType::QVariantList);
        EXPECT_EQ(defaults->dictionaryForKey(key).isEmpty(), row.stored.metaType().id() != QMetaType::QVariantMap);
    }
}

TEST_F(UserDefaultsTest, stringArraysHoldNothingButStrings)
{
    const auto defaults = open();
    defaults->setObject(QStringLiteral("Names"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    defaults->setObject(QStringLiteral("Mixed"), QVariantList{QStringLiteral("a"), 1});
    EXPECT_EQ(defaults->stringArrayForKey(QStringLiteral("Names")), (QStringList{"a", "b"}));
    // One element of another type empties the whole answer instead of being dropped, so a caller
    // does not get a shortened list without knowing. The plain array getter below still gives both
    // elements.
    EXPECT_TRUE(defaults->stringArrayForKey(QStringLiteral("Mixed")).isEmpty());
    EXPECT_EQ(defaults->arrayForKey(QStringLiteral("Mixed")).size(), 2);
}

TEST_F(UserDefaultsTest, valuesWithoutAPlistFormAreRefusedAndInvalidOnesRemove)
{
    const auto defaults = open();
    const QString key = QStringLiteral("Origin");
    // A point has no property list form. The store refuses it, and the key stays absent.
    defaults->setObject(key, QPoint(1, 2));
    EXPECT_FALSE(defaults->contains(key));

    defaults->setString(key, QStringLiteral("kept"));
    // Refusing must not act like removing: the earlier text stays. An invalid variant, two lines
    // on, is the way to remove a key.
    defaults->setObject(key, QPoint(1, 2));
    EXPECT_EQ(defaults->stringForKey(key), QStringLiteral("kept"));
    defaults->setObject(key, QVariant());
    EXPECT_FALSE(defaults->contains(key));

    defaults->setDate(key, utc(2020, 1, 1, 0, 0, 0));
    // An invalid date removes the key in the same way as an invalid variant.
    defaults->setDate(key, QDateTime());
    EXPECT_FALSE(defaults->contains(key));
}

// --- change signals ---

TEST_F(UserDefaultsTest, valueChangedIsEmittedOnlyForRealChanges)
{
    const auto defaults = open();
    QSignalSpy spy(defaults.get(), &DQUserDefaults::valueChanged);
    const QString key = QStringLiteral("Count");
    // The order matters, as each step starts from what the one before it left. Setting 1 a second
    // time is silent only because the first step stored it, and the second removal is silent
    // because the key has already gone.
    const struct
    {
        const char *step;
        std::function<void()> action;
        // What counts is the stored value, not the C++ type: an int 1 over a 64-bit 1 is no
        // change, and neither is a variant list over an equal string list. A bool over the number
        // 1 is a change, though both read as 1.
        bool emits;
    } steps[] = {
        {"first set", [&] { defaults->setInteger(key, 1); }, true},
        {"same value again", [&] { defaults->setInteger(key, 1); }, false},
        {"same value as another integer type", [&] { defaults->setObject(key, 1); }, false},
        {"same number as a bool", [&] { defaults->setBool(key, true); }, true},
        {"new value", [&] { defaults->setBool(key, false); }, true},
        {"remove", [&] { defaults->removeObject(key); }, true},
        {"remove again", [&] { defaults->removeObject(key); }, false},
        {"remove a registered-only key", [&] { defaults->removeObject(QStringLiteral("Registered")); }, false},
        {"register",
         [&] {
             // Alters what the key reads as, but not what is saved, so no signal is expected.
             defaults->registerDefaults({{QStringLiteral("Registered"), 5}});
         },
         false},
        {"same list", [&] { defaults->setObject(QStringLiteral("L"), QStringList{"a"}); }, true},
        {"same list again", [&] { defaults->setObject(QStringLiteral("L"), QVariantList{QStringLiteral("a")}); },
         false},
        {"refused value", [&] { defaults->setObject(key, QPoint()); }, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        // Clears the count, so the check below sees only the signals of this step.
        spy.clear();
        step.action();
        EXPECT_EQ(spy.count(), step.emits ? 1 : 0);
    }
}

// --- persistence ---

TEST_F(UserDefaultsTest, everyTypeSurvivesAWriteAndARead)
{
    // Picks values that a text format can easily spoil: a number above the signed range, a
    // fraction without an exact binary form, letters outside ASCII, a zero byte in the data and an
    // empty list inside a map.
    const QVariantMap values{
        {QStringLiteral("Bool"), false},
        {QStringLiteral("Negative"), qint64(-123456789012)},
        {QStringLiteral("Huge"), kUInt64Max},
        {QStringLiteral("Ratio"), 0.1},
        {QStringLiteral("Name"), QString::fromUtf8("Dupliqa – Größe ✓")},
        {QStringLiteral("When"), utc(2021, 6, 7, 8, 9, 10)},
        {QStringLiteral("Before2001"), utc(1999, 12, 31, 23, 59, 59)},
        {QStringLiteral("Bytes"), QByteArray::fromHex("00ff10")},
        {QStringLiteral("List"), QVariantList{QStringLiteral("a"), qint64(2)}},
        {QStringLiteral("Map"), QVariantMap{{QStringLiteral("inner"), QVariantList()}}},
    };
    {
        const auto writer = open();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer->setObject(it.key(), it.value());
        // The block then ends the writer, so the reader below has nothing but the file to go by.
        ASSERT_TRUE(writer->synchronize());
    }
    EXPECT_TRUE(QFile(settingsPath()).open(QIODevice::ReadOnly));
    const auto reader = open();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Types are compared separately because equal variants may hold different number types.
        // Without this check an integer could come back as a real unnoticed.
        EXPECT_EQ(reader->objectForKey(it.key()).metaType().id(), it.value().metaType().id());
        EXPECT_EQ(reader->objectForKey(it.key()), it.value());
    }
    EXPECT_EQ(reader->unsigned64ForKey(QStringLiteral("Huge")), kUInt64Max);
    EXPECT_EQ(reader->dateForKey(QStringLiteral("When")), utc(2021, 6, 7, 8, 9, 10));
}

TEST_F(UserDefaultsTest, aDateReadsTheSameBeforeAndAfterARestart)
{
    // The fraction is there to be lost: dates are kept to whole seconds.
    const QDateTime withMilliseconds = utc(1999, 12, 31, 23, 59, 59, 750);
    QDateTime before;
    {
        const auto writer = open();
        writer->setDate(QStringLiteral("When"), withMilliseconds);
        // Read from the store that was just given the date. The cut has to happen on setting, or
        // this answer would carry 750 milliseconds that the file does not keep.
        before = writer->dateForKey(QStringLiteral("When"));
    }
    // 59.75 seconds is cut to 59; rounding up would have moved the date into the next year.
    EXPECT_EQ(before, utc(1999, 12, 31, 23, 59, 59));
    EXPECT_EQ(open()->dateForKey(QStringLiteral("When")), before);
}

TEST_F(UserDefaultsTest, changesAreWrittenAsAnXmlListWithoutAskingAndOnDestruction)
{
    const auto defaults = open();
    defaults->setInteger(QStringLiteral("Scheduled"), 1);
    defaults->setInteger(QStringLiteral("SameBatch"), 2);
    // Nobody calls synchronize here, so the write has to come from the store's own schedule. The
    // wait is for the key set last, so the one set before it must be in the file as well.
    EXPECT_TRUE(dqtest::spinUntil([this] { return fileContents().contains(QStringLiteral("SameBatch")); }));
    EXPECT_EQ(fileContents().value(QStringLiteral("Scheduled")), QVariant(qint64(1)));
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Shows the text form of the property list rather than the binary one.
    EXPECT_TRUE(file.readAll().startsWith("<?xml"));

    {
        const auto shortLived = open();
        // The store goes at the end of the block, with no time for a scheduled write in between,
        // so its destructor has to save.
        shortLived->setString(QStringLiteral("OnDestruction"), QStringLiteral("kept"));
    }
    EXPECT_EQ(fileContents().value(QStringLiteral("OnDestruction")), QVariant(QStringLiteral("kept")));
}

TEST_F(UserDefaultsTest, onlyPersistentValuesAreWritten)
{
    const auto defaults = open();
    defaults->registerDefaults({{QStringLiteral("Registered"), true}});
    defaults->setArgumentDomain({"-Argument", "1"});
    defaults->setBool(QStringLiteral("Persistent"), true);
    ASSERT_TRUE(defaults->synchronize());
    // Compares the whole list of keys. Saving a registered default would freeze it for later
    // versions of the program, and saving an argument would make a one-time choice permanent.
    EXPECT_EQ(fileContents().keys(), QStringList{QStringLiteral("Persistent")});

    defaults->removeObject(QStringLiteral("Persistent"));
    ASSERT_TRUE(defaults->synchronize());
    // Removing the last key leaves a file with an empty dictionary, not an absent file.
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
    EXPECT_TRUE(fileContents().isEmpty());
}

TEST_F(UserDefaultsTest, aCorruptFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Three ways to be unusable: broken text, no text at all, and a well-formed list whose root is
    // an array instead of a dictionary.
    const struct
    {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"garbage", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Broken")},
        {"empty file", QByteArray()},
        {"not a dictionary", DQPropertyList::toXml(QVariantList{QStringLiteral("a")})},
    };
    // All cases share this name, so a newer corrupt file has to replace the copy kept from the
    // case before.
    const QString aside = settingsPath() + QStringLiteral(".corrupt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_tree.write(QStringLiteral("prefs/com.orvane.Dupliqa.plist"), c.contents);
        QStringList logged;
        // Installed just around the opening, since that is where the file is read. It refers to a
        // local list, so it must be taken out again before that list goes.
        DQLog::setSinkForTesting([&logged](const QString &line) { logged << line; });
        const auto defaults = open();
        DQLog::setSinkForTesting(nullptr);
        EXPECT_FALSE(defaults->contains(QStringLiteral("Broken")));
        // Checked with ASSERT because the next line reads the first entry and would fail on an
        // empty list.
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.at(0).contains(aside)) << logged.at(0).toStdString();
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.contents);

        defaults->setBool(QStringLiteral("Fresh"), true);
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(fileContents().value(QStringLiteral("Fresh")), QVariant(true));
        // The file has been read to its end, so it goes back to the start. The second read shows
        // that saving the new store left the old contents alone.
        kept.seek(0);
        EXPECT_EQ(kept.readAll(), c.contents);
    }
}

TEST_F(UserDefaultsTest, aMissingFileStartsEmptyWithoutLeavingAnythingAside)
{
    const auto defaults = open();
    EXPECT_FALSE(defaults->contains(QStringLiteral("Anything")));
    // An absent file is a normal first start, not damage, so there is nothing to set aside.
    EXPECT_FALSE(QFileInfo::exists(settingsPath() + QStringLiteral(".corrupt")));
}

TEST_F(UserDefaultsTest, aFailedWriteIsReportedAndKeepsTheChange)
{
    // A regular file where the folder should be makes every write fail.
    const QString blocker = m_tree.write(QStringLiteral("blocker"), "not a folder");
    DQUserDefaults defaults(blocker + QStringLiteral("/com.orvane.Dupliqa.plist"));
    defaults.setBool(QStringLiteral("Pending"), true);
    EXPECT_FALSE(defaults.synchronize());
    // The change stays in memory although it could not be saved, so the running program goes on
    // using it.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Pending")));
    // Asking again must fail again: a failed attempt may not mark the change as saved.
    EXPECT_FALSE(defaults.synchronize());
}

TEST_F(UserDefaultsTest, concurrentWritersLoseNoKeys)
{
    constexpr int kThreads = 8;
    constexpr int kKeysPerThread = 200;
    const auto defaults = open();
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&defaults, t] {
            for (int k = 0; k < kKeysPerThread; ++k) {
                // The value names its writer: thread 3 with key 17 stores 3017. As k stays below
                // 1000, no two keys expect the same number.
                defaults->setInteger(QStringLiteral("t%1-k%2").arg(t).arg(k), t * 1000 + k);
                // All threads also write and read one common key, so their calls meet on the same
                // entry as well as on separate ones.
                defaults->setInteger(QStringLiteral("Shared"), k);
                (void)defaults->integerForKey(QStringLiteral("Shared"));
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    // Counts the keys that hold exactly their own number; a comparison adds 1 when it is true and
    // 0 otherwise. It serves for the live store and the reopened one.
    auto countPresent = [](const DQUserDefaults &store) {
        int present = 0;
        for (int t = 0; t < kThreads; ++t) {
            for (int k = 0; k < kKeysPerThread; ++k)
                present += store.integerForKey(QStringLiteral("t%1-k%2").arg(t).arg(k)) == t * 1000 + k;
        }
        return present;
    };
    // 8 times 200 gives 1600 keys, checked first in memory and then, after a save, through a store
    // that read them from the file.
    EXPECT_EQ(countPresent(*defaults), kThreads * kKeysPerThread);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(countPresent(*open()), kThreads * kKeysPerThread);
}

TEST(DQUserDefaults, theStandardStoreLivesInTheConfigFolder)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/Dupliqa/com.orvane.Dupliqa.plist");
    EXPECT_EQ(DQUserDefaults::standardFilePath(), expected);
    // Creates the shared store if nobody has yet. The folder is checked after this call, because
    // the store needs it to exist in order to save.
    EXPECT_EQ(DQUserDefaults::standard().filePath(), expected);
    EXPECT_TRUE(QFileInfo(QFileInfo(expected).absolutePath()).isDir());
    // Comparing addresses shows that both calls give one object, so all users of it share their
    // changes and signals.
    EXPECT_EQ(&DQUserDefaults::standard(), &DQUserDefaults::standard());
}

} // namespace
