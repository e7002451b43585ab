/*
 * Checks reading and writing of property lists through DQPropertyList, in XML and in binary.
 * Values are written and read back, read from fixtures, or read from binary lists that binaryPlist
 * and arrayObject assemble byte by byte, so the reader is also tested on input its own writer did
 * not make. Results are compared as text from describe, which keeps the type of every nested
 * value. Failures are judged on two signals together, an invalid or empty result and a filled
 * error string, though a partly readable list can give a valid value and an error at once.
 */
#include "platform/DQPropertyList.h"

#include "support/TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTime>
#include <QTimeZone>
#include <QUrl>
#include <QVariantHash>

#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using Format = DQPropertyList::Format;

// Type and value all the way down, so a qint64 that came back as a bool or a quint64 shows.
QString describe(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("invalid");
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &item : value.toList())
            parts << describe(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // QVariantMap iterates in key order, so two equal maps give the same text whatever order their
    // keys were inserted or read in.
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QLatin1Char('=') + describe(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        // The time spec is part of the text because the ISO form alone would not fail a date that
        // came back in the wrong kind of time.
        return QStringLiteral("QDateTime(%1 %2)")
            .arg(date.toString(Qt::ISODateWithMs),
                 date.timeSpec() == Qt::UTC ? QStringLiteral("UTC") : QStringLiteral("not UTC"));
    }
    case QMetaType::QByteArray:
        return QStringLiteral("QByteArray(%1)").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart, so a value that lost
        // its last bit fails the comparison: 0.1 prints as 0.10000000000000001.
        return QStringLiteral("double(%1)").arg(value.toDouble(), 0, 'g', 17);
    default:
        // Integers, booleans and strings end here, and the type name keeps them apart: 5 as an int
        // gives int(5), as a qint64 qlonglong(5). Passing both texts in one arg call means a
        // percent sign followed by a digit in the value is not taken for a placeholder.
        return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.metaType().name()), value.toString());
    }
}

// A std::string lets gtest print both sides of a failed comparison as readable text.
std::string described(const QVariant &value)
{
    return describe(value).toStdString();
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// Lets one test body serve both formats, with the format given as the test parameter.
QByteArray encoded(const QVariant &value, Format format, QString *error = nullptr)
{
    return format == Format::Xml ? DQPropertyList::toXml(value, error) : DQPropertyList::toBinary(value, error);
}

// --- hand-built binary property lists (4-byte offsets and references) ---

QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    // Fills from the last byte backwards, taking the low eight bits each time, so 0x0102 at width
    // 4 becomes 00 00 01 02. Bytes of the value that do not fit the width are dropped.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// Encodes an array whose elements are given as indexes into the object list passed to binaryPlist.
// Each reference takes 4 bytes, which has to agree with the reference size binaryPlist puts in the
// trailer. Indexes are not checked, which lets tests build dangling and circular references.
QByteArray arrayObject(const std::vector<quint32> &refs)
{
    QByteArray object;
    // Up to 14 elements fit in the low half of the marker byte. From 15 on that half is 0xF and
    // the count follows as a 4-byte integer object, so 16 references start with AF 12 00 00 00 10.
    if (refs.size() < 15)
        object.append(char(0xA0 | refs.size()));
    else
        object.append(char(0xAF)).append(char(0x12)).append(bigEndian(refs.size(), 4));
    for (quint32 ref : refs)
        object.append(bigEndian(ref, 4));
    return object;
}

// Lays out header, objects, offset table and a 32-byte trailer. The first object is the root, so a
// container has to come before whatever it refers to when it is meant to be the top value. A
// single 2-byte object sits at offset 8, its table at 10, and the whole list is 46 bytes long.
QByteArray binaryPlist(const std::vector<QByteArray> &objects)
{
    QByteArray data("bplist00");
    QByteArray table;
    for (const QByteArray &object : objects) {
        // The offset has to be taken before the object is appended, while the size of the data is
        // still the place where the object will start.
        table.append(bigEndian(quint64(data.size()), 4));
        data.append(object);
    }
    const quint64 tableOffset = quint64(data.size());
    data.append(table);
    // Six zero bytes, then the width of an offset and the width of a reference. Both are 4,
    // matching the table entries above and arrayObject.
    data.append(QByteArray(6, '\0')).append(char(4)).append(char(4));
    // The trailer ends with the object count, the index of the root, which is 0, and the position
    // of the offset table, each in 8 bytes.
    data.append(bigEndian(objects.size(), 8)).append(bigEndian(0, 8)).append(bigEndian(tableOffset, 8));
    return data;
}

struct NamedValue
{
    const char *name;
    QVariant value;
};

// Lists values that should survive both formats unchanged. Integers are spelled qint64 or, above
// its maximum, quint64, because those are the types the reader gives back; a plain int would fail
// on its type alone. Dates have whole seconds, since XML cannot carry more.
std::vector<NamedValue> everyKindOfValue()
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    const QVariantMap nested{
        {QStringLiteral("list"),
         QVariantList{qint64(1), QStringLiteral("two"), QVariantList{QVariantMap{{QStringLiteral("deep"), true}}},
                      QVariantMap()}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("ratio"), 2.5}}}}},
        {QStringLiteral("Schlüssel ✓"), QVariantList()},
    };
    // Several entries sit on a boundary. The markup string holds a carriage return, which XML
    // parsers turn into a line feed unless it is written as a character reference. The dates in
    // 1900 and 2100 lie about -2.2 and 4.1 billion seconds from 1970, both outside a signed 32-bit
    // count.
    return {
        {"empty string", QString(QLatin1String(""))},
        {"ascii string", QStringLiteral("Dupliqa")},
        {"non-ASCII string", QString::fromUtf8("Größe – 重複 😀 ضعف")},
        {"markup characters", QStringLiteral("<dict>&amp; \"quoted\" 'single' ]]> \t\r\n")},
        {"true", true},
        {"false", false},
        {"zero", qint64(0)},
        {"small integer", qint64(7)},
        {"negative integer", qint64(-42)},
        {"negative beyond 32 bits", qint64(-5'000'000'000)},
        {"above 32 bits", qint64(3'000'000'000)},
        {"int64 min", std::numeric_limits<qint64>::min()},
        {"int64 max", std::numeric_limits<qint64>::max()},
        {"uint64 just above int64 max", quint64(1) << 63},
        {"uint64 max", std::numeric_limits<quint64>::max()},
        {"real", 0.1},
        {"negative real", -2.5},
        {"large real", 1e300},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"date", utc(2020, 5, 17, 10, 11, 12)},
        {"date before 2001", utc(1999, 12, 31, 23, 59, 59)},
        {"date before 1970", utc(1960, 5, 6, 7, 8, 9)},
        {"date before 32-bit seconds", utc(1900, 1, 1, 0, 0, 0)},
        {"date after 32-bit seconds", utc(2100, 1, 1, 0, 0, 0)},
        {"empty data", QByteArray()},
        {"every byte", allBytes},
        {"empty array", QVariantList()},
        {"empty dict", QVariantMap()},
        {"nested containers", nested},
    };
}

class PropertyListRoundTrip : public ::testing::TestWithParam<Format>
{
};

TEST_P(PropertyListRoundTrip, everyKindOfValueComesBackWithItsTypeAloneAndInsideContainers)
{
    for (const NamedValue &entry : everyKindOfValue()) {
        SCOPED_TRACE(entry.name);
        // Each value is tried as the root, as a dict entry and twice in one array, where a writer
        // may store equal values once and refer to them twice. The explicit QVariant wrapping
        // gives the braced list a single element type, which the loop needs.
        for (const QVariant &value : {entry.value, QVariant(QVariantMap{{QStringLiteral("value"), entry.value}}),
                                      QVariant(QVariantList{entry.value, entry.value})}) {
            QString writeError;
            const QByteArray bytes = encoded(value, GetParam(), &writeError);
            EXPECT_TRUE(writeError.isEmpty()) << writeError.toStdString();
            QString readError;
            EXPECT_EQ(described(DQPropertyList::read(bytes, &readError)), described(value));
            EXPECT_TRUE(readError.isEmpty()) << readError.toStdString();
        }
    }
}

TEST_P(PropertyListRoundTrip, datesInAnyZoneComeBackInUtc)
{
    // The zone is two hours ahead of UTC, so 14:30:05 there has to come back as 12:30:05.
    const QDateTime zoned(QDate(2018, 7, 1), QTime(14, 30, 5), QTimeZone(2 * 3600));
    const QVariant back = DQPropertyList::read(encoded(zoned, GetParam()));
    EXPECT_EQ(described(back), described(utc(2018, 7, 1, 12, 30, 5)));
}

// The returned names become part of the test names, where gtest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(DQPropertyList, PropertyListRoundTrip, ::testing::Values(Format::Xml, Format::Binary),
                         [](const auto &info) { return info.param == Format::Xml ? "Xml" : "Binary"; });

TEST(DQPropertyList, datesKeepTheirSecondInXmlAndTheirMillisecondInBinary)
{
    // The ones just before 2001 and before 1970 have negative seconds with a positive fraction,
    // which rounds the wrong way if the sign of the fraction is lost.
    const QDateTime dates[] = {utc(2020, 5, 17, 10, 11, 12, 345), utc(1999, 12, 31, 23, 59, 59, 250),
                               utc(2000, 12, 31, 23, 59, 59, 999), utc(1960, 5, 6, 7, 8, 9, 500),
                               utc(2001, 1, 1, 0, 0, 0, 1)};
    for (const QDateTime &date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODateWithMs).toStdString());
        // Taking off the milliseconds rounds down on both sides of the epochs. 2000-12-31
        // 23:59:59.999 is 0.001 seconds before 2001 and has to stay at 23:59:59 in XML instead of
        // moving to midnight.
        const QDateTime wholeSecond = date.addMSecs(-date.time().msec());
        EXPECT_EQ(described(DQPropertyList::read(DQPropertyList::toXml(date))), described(wholeSecond));
        EXPECT_EQ(described(DQPropertyList::read(DQPropertyList::toBinary(date))), described(date));
    }
}

TEST(DQPropertyList, readsPreferenceFilesWrittenElsewhere)
{
    QString error;
    const QVariant value = DQPropertyList::readFile(
        dqtest::fixturePath(QStringLiteral("platform/fixtures/plist/all-types.plist")), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Huge lies beyond the range of qint64 and so is expected as quint64, while the numbers that
    // fit are expected as qint64.
    const QVariantMap expected{
        {QStringLiteral("Data"), QByteArray::fromHex("000102ff")},
        {QStringLiteral("Date"), utc(2016, 2, 29, 13, 14, 15)},
        {QStringLiteral("Disabled"), false},
        {QStringLiteral("Enabled"), true},
        {QStringLiteral("Folders"),
         QVariantList{QString::fromUtf8("/home/ana/Música"), QString::fromUtf8("Fotos & Vídeos")}},
        {QStringLiteral("Huge"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("Negative"), qint64(-42)},
        {QStringLiteral("Ratio"), 0.75},
        {QStringLiteral("Window"), QVariantMap{{QStringLiteral("Width"), qint64(800)}}},
    };
    EXPECT_EQ(described(value), described(expected));
}

TEST(DQPropertyList, readsEveryBinaryObjectKindOtherWritersUse)
{
    // For numbers the low half of the marker is a power of two: 0x11 announces 2 bytes, 0x13 8
    // bytes and 0x14 16 bytes. For strings and data it is a count, in bytes for 0x55 and 0x43 but
    // in UTF-16 units for 0x62, which is followed by 4 bytes. The date holds -0.5 seconds counted
    // from 2001, hence half a second before midnight.
    const struct
    {
        const char *name;
        QByteArray object;
        QVariant expected;
    } cases[] = {
        {"one-byte integer", QByteArray::fromHex("1005"), qint64(5)},
        {"two-byte integer", QByteArray::fromHex("110400"), qint64(1024)},
        {"eight-byte negative integer", QByteArray::fromHex("13fffffffffffffffb"), qint64(-5)},
        {"sixteen-byte unsigned integer", QByteArray::fromHex("140000000000000000ffffffffffffffff"),
         std::numeric_limits<quint64>::max()},
        {"double", QByteArray::fromHex("23400c000000000000"), 3.5},
        {"float", QByteArray::fromHex("223fc00000"), 1.5},
        {"date just before 2001", QByteArray::fromHex("33bfe0000000000000"), utc(2000, 12, 31, 23, 59, 59, 500)},
        {"ascii string", QByteArray::fromHex("5568656c6c6f"), QStringLiteral("hello")},
        {"utf-16 string", QByteArray::fromHex("6200e90041"), QString::fromUtf8("éA")},
        {"data", QByteArray::fromHex("43010203"), QByteArray::fromHex("010203")},
        {"true", QByteArray::fromHex("09"), true},
        {"false", QByteArray::fromHex("08"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(described(DQPropertyList::read(binaryPlist({c.object}), &error)), described(c.expected));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

// The application runs in the user's locale; a decimal comma must not change how reals read.
TEST(DQPropertyList, realsReadTheSameUnderADecimalCommaLocale)
{
    // The name is copied because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    const char *commaLocale = nullptr;
    for (const char *candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        if (setlocale(LC_NUMERIC, candidate)) {
            commaLocale = candidate;
            break;
        }
    }
    // Nothing has to be restored before skipping, as a setlocale call that fails leaves the locale
    // unchanged.
    if (!commaLocale)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const QVariantList reals{0.75, -1234.5678, 1e-300};
    const QVariant xml = DQPropertyList::read(DQPropertyList::toXml(reals));
    // The round trip above would also pass if writer and reader both used a comma. Text with a
    // fixed decimal point shows that the reader expects a point.
    const QVariant foreign = DQPropertyList::read("<plist><real>0.75</real></plist>");
    // The locale belongs to the whole process, so it is put back before the checks run and later
    // tests do not inherit it.
    setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(described(xml), described(reals)) << commaLocale;
    EXPECT_EQ(described(foreign), described(0.75)) << commaLocale;
}

TEST(DQPropertyList, sharedBinaryObjectsAreReadAsCopies)
{
    // The root refers to object 1 three times. Its bytes are 0x51, the marker for an ASCII string
    // of length one, and the letter x; the escape ends before the x because x is not a hex digit.
    const QVariant value = DQPropertyList::read(binaryPlist({arrayObject({1, 1, 1}), QByteArray("\x51x", 2)}));
    EXPECT_EQ(described(value), described(QVariantList{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")}));
}

TEST(DQPropertyList, garbageAndEmptyInputAreErrors)
{
    // The noise comes from a formula, so it is the same in every run and a failure can be
    // repeated.
    QByteArray noise;
    for (int i = 0; i < 512; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    // The last two cases are well formed apart from their references: one names object 5 in a list
    // of one, the other has an array as its own first element, which would never end if followed.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"plain text", QByteArray("hello world")},
        {"xml declaration only", QByteArray("<?xml version=\"1.0\"?>")},
        {"empty plist element", QByteArray("<?xml version=\"1.0\"?><plist></plist>")},
        {"unclosed dict", QByteArray("<plist><dict><key>a</key><string>b</string>")},
        {"value without key", QByteArray("<plist><dict><string>b</string></dict></plist>")},
        {"binary header only", QByteArray("bplist00")},
        {"binary header and noise", QByteArray("bplist00") + noise},
        {"noise", noise},
        {"reference past the last object", binaryPlist({arrayObject({5})})},
        {"self-containing array", binaryPlist({arrayObject({0})})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(DQPropertyList::read(c.data, &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

// The truncation tests need a dict at the root, and the file tests write it in both formats, so
// its date has no milliseconds for XML to drop.
QVariant truncationSample()
{
    return QVariantMap{
        {QStringLiteral("Folders"), QVariantList{QStringLiteral("/home/ana/Pictures"), QString::fromUtf8("Música")}},
        {QStringLiteral("Huge"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("When"), utc(2021, 3, 4, 5, 6, 7)},
        {QStringLiteral("Bytes"), QByteArray::fromHex("00010203")},
    };
}

TEST(DQPropertyList, everyTruncationOfABinaryListIsAnError)
{
    // The trailer is found from the end of the data, so losing even one byte shifts every field in
    // it.
    const QByteArray whole = DQPropertyList::toBinary(truncationSample());
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        QString error;
        EXPECT_FALSE(DQPropertyList::read(whole.left(length), &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DQPropertyList, everyTruncationOfAnXmlListBeforeItsLastElementIsAnError)
{
    const QByteArray whole = DQPropertyList::toXml(truncationSample());
    // Cuts stop before the closing tag of the root dict, which is the last such tag because the
    // sample has no inner dict. After that tag the value is complete, and the test makes no demand
    // on a list that lacks only its tail.
    const qsizetype rootClosed = whole.lastIndexOf("</dict>");
    for (qsizetype length = 0; length < rootClosed; ++length) {
        SCOPED_TRACE(length);
        QString error;
        EXPECT_FALSE(DQPropertyList::read(whole.left(length), &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

// --- input from other machines ---

TEST(DQPropertyList, externalEntitiesAreNeverResolved)
{
    // The first line of this file serves as a marker: if it turned up in the value or the error
    // message, an entity would have been resolved. Where the file cannot be read, only the refusal
    // is checked.
    QFile passwd(QStringLiteral("/etc/passwd"));
    const QByteArray firstLine = passwd.open(QIODevice::ReadOnly) ? passwd.readLine().trimmed() : QByteArray();
    for (const char *fixture : {"external-entity.plist", "external-dtd-entity.plist"}) {
        SCOPED_TRACE(fixture);
        QString error;
        const QVariant value = DQPropertyList::readFile(
            dqtest::fixturePath(QStringLiteral("platform/fixtures/plist/") + QLatin1String(fixture)), &error);
        EXPECT_FALSE(value.isValid());
        EXPECT_FALSE(error.isEmpty());
        // An empty search text is contained in every string, so without this condition an
        // unreadable file would make both checks fail.
        if (!firstLine.isEmpty()) {
            EXPECT_FALSE(describe(value).contains(QString::fromUtf8(firstLine)));
            EXPECT_FALSE(error.contains(QString::fromUtf8(firstLine)));
        }
    }
}

TEST(DQPropertyList, documentsDeclaringEntitiesAreRefusedEvenWhenTheyDoNotUseThem)
{
    const QByteArray declared("<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY greeting \"hello\">]>\n"
                              "<plist><string>plain</string></plist>");
    QString error;
    EXPECT_FALSE(DQPropertyList::read(declared, &error).isValid());
    // The wording tells a deliberate refusal from an ordinary parse error, which would give an
    // invalid value too.
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();

    // Here the declaration stands inside the plist element, without a DOCTYPE, so looking only at
    // the document type would not find it.
    const QByteArray stray("<plist><!ENTITY greeting \"hello\"><string>plain</string></plist>");
    EXPECT_FALSE(DQPropertyList::read(stray, &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
}

QByteArray nestedXmlArrays(int depth)
{
    return "<?xml version=\"1.0\"?><plist>" + QByteArray("<array>").repeated(depth) +
           QByteArray("</array>").repeated(depth) + "</plist>";
}

// Counts arrays along the first element of each, so an array holding an empty array gives 2. It
// loops instead of recursing, and it stops because value(0) on an empty list yields an invalid
// QVariant.
int nestingOf(const QVariant &value)
{
    int depth = 0;
    for (QVariant level = value; level.metaType().id() == QMetaType::QVariantList; level = level.toList().value(0))
        ++depth;
    return depth;
}

TEST(DQPropertyList, nestingDeepEnoughToExhaustTheParserIsRefused)
{
    // libplist recurses once per level; a hundred thousand levels overflow its stack.
    QString error;
    EXPECT_FALSE(DQPropertyList::read(nestedXmlArrays(100'000), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("nested"))) << error.toStdString();

    // Object i refers only to object i + 1, and an empty array at index 100,000 closes the chain.
    // Every reference is valid and none is repeated, so depth is the only thing wrong with the
    // list.
    std::vector<QByteArray> chain;
    for (quint32 i = 0; i < 100'000; ++i)
        chain.push_back(arrayObject({i + 1}));
    chain.push_back(arrayObject({}));
    EXPECT_FALSE(DQPropertyList::read(binaryPlist(chain), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("nested"))) << error.toStdString();

    // Moderate nesting has to keep working, so a limit lowered below 500 levels fails here.
    EXPECT_EQ(nestingOf(DQPropertyList::read(nestedXmlArrays(500))), 500);
}

TEST(DQPropertyList, sharedBinaryObjectsThatWouldExpandBeyondTheLimitAreRefused)
{
    // Thirty levels of sixteen references each to the next: a few kilobytes that libplist would
    // expand into 16^29 copies.
    std::vector<QByteArray> objects;
    // Parentheses make a vector of sixteen equal references; braces would make one of two
    // elements, 16 and i + 1. The list is only 29 arrays deep, far below the 500 accepted above,
    // so the refusal has to come from counting expanded objects, not from the depth.
    for (quint32 i = 0; i < 29; ++i)
        objects.push_back(arrayObject(std::vector<quint32>(16, i + 1)));
    objects.push_back(QByteArray("\x51x", 2));
    QString error;
    EXPECT_FALSE(DQPropertyList::read(binaryPlist(objects), &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("objects"))) << error.toStdString();
}

TEST(DQPropertyList, keyedArchiveUidsAreLeftOutWithAnError)
{
    QString error;
    // The bytes 80 01 are a one-byte UID object. The array holds it and a string, and only the
    // string has a counterpart among the values read.
    const QVariant value = DQPropertyList::read(
        binaryPlist({arrayObject({1, 2}), QByteArray::fromHex("8001"), QByteArray("\x51x", 2)}), &error);
    // The rest of the list is still returned, so a valid value does not mean everything was read;
    // callers that care have to look at the error as well.
    EXPECT_EQ(described(value), described(QVariantList{QStringLiteral("x")}));
    EXPECT_TRUE(error.contains(QStringLiteral("UID"))) << error.toStdString();
}

// --- writing ---

TEST(DQPropertyList, convertibleValuesAreWrittenAsTheirNaturalPlistType)
{
    // The expected column shows the type after reading, not the one handed in: small integers of
    // any width become qint64, a float becomes a double, a QDate becomes midnight UTC and a hash
    // becomes a map.
    const struct
    {
        const char *name;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {"int", 5, qint64(5)},
        {"unsigned int", 5u, qint64(5)},
        {"small quint64", quint64(9), qint64(9)},
        {"float", 1.5f, 1.5},
        {"QStringList", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"QVariantHash", QVariantHash{{QStringLiteral("k"), 1}}, QVariantMap{{QStringLiteral("k"), qint64(1)}}},
        {"QList<int>", QVariant::fromValue(QList<int>{3, -4}), QVariantList{qint64(3), qint64(-4)}},
        {"QDate", QDate(2019, 4, 5), utc(2019, 4, 5, 0, 0, 0)},
        {"QUrl", QUrl(QStringLiteral("https://example.org/a b")), QStringLiteral("https://example.org/a b")},
        {"QChar", QChar(u'\u00e9'), QString(QChar(u'\u00e9'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // The result of normalized has to match what a write followed by a read gives, so it can
        // stand in for the round trip when values are compared.
        EXPECT_EQ(described(DQPropertyList::normalized(c.value, Format::Xml, &error)), described(c.expected));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(described(DQPropertyList::read(DQPropertyList::toXml(c.value))), described(c.expected));
        EXPECT_EQ(described(DQPropertyList::read(DQPropertyList::toBinary(c.value))), described(c.expected));
    }
}

TEST(DQPropertyList, valuesWithoutAPlistFormAreLeftOutWithAnError)
{
    // Three of the five elements cannot be written to XML: the point, the invalid value and the
    // string with a NUL character, which XML 1.0 does not allow. The others keep their order and
    // close the gaps.
    const QVariantList mixed{qint64(1), QPoint(1, 2), QStringLiteral("x"), QVariant(),
                             QString(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"))};
    QString error;
    const QByteArray bytes = DQPropertyList::toXml(QVariantMap{{QStringLiteral("mixed"), mixed}}, &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(described(DQPropertyList::read(bytes)),
              described(QVariantMap{{QStringLiteral("mixed"), QVariantList{qint64(1), QStringLiteral("x")}}}));

    // At the root there is nothing left once the value is dropped, so the output is empty instead
    // of a list without content.
    for (const QVariant &alone : {QVariant(QPoint(1, 2)), QVariant()}) {
        EXPECT_TRUE(DQPropertyList::toBinary(alone, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DQPropertyList, writeFileReplacesTheFileWholeInEitherFormat)
{
    dqtest::TempTree tree;
    const QString path = tree.filePath(QStringLiteral("settings.plist"));
    // The second pass writes binary over the XML of the first, so bytes left from the longer or
    // shorter old content would spoil the read. The reader is not told the format and has to
    // recognise it from the data.
    for (Format format : {Format::Xml, Format::Binary}) {
        QString error;
        ASSERT_TRUE(DQPropertyList::writeFile(path, truncationSample(), format, &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(described(DQPropertyList::readFile(path)), described(truncationSample()));
    }
    // Hidden files are listed too, so a temporary file left beside the target would be noticed
    // even if its name starts with a dot.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.plist")});
}

TEST(DQPropertyList, aFailedWriteLeavesTheExistingFileInPlace)
{
    dqtest::TempTree tree;
    const QString path = tree.filePath(QStringLiteral("settings.plist"));
    ASSERT_TRUE(DQPropertyList::writeFile(path, truncationSample()));
    QString error;
    // A point has no plist form, so the write fails for want of content, and the file from the
    // first write has to read back unchanged.
    EXPECT_FALSE(DQPropertyList::writeFile(path, QPoint(1, 2), Format::Xml, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(described(DQPropertyList::readFile(path)), described(truncationSample()));

    // The value is fine here but the directory does not exist; writeFile has to report that and
    // not create it.
    EXPECT_FALSE(
        DQPropertyList::writeFile(tree.filePath(QStringLiteral("missing/settings.plist")), true, Format::Xml, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DQPropertyList, readingAMissingFileNamesIt)
{
    QString error;
    EXPECT_FALSE(DQPropertyList::readFile(QStringLiteral("/nonexistent/prefs.plist"), &error).isValid());
    // The path has to be in the message, so that the error can be understood without knowing which
    // call produced it.
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/prefs.plist"))) << error.toStdString();
}

} // namespace
