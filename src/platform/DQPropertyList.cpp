/*
 * Converts between QVariant trees and property lists in XML or binary form, using libplist for the
 * parsing and writing. Reading runs in a fixed order: the size check, then a screen of the raw
 * bytes (screenXml or BinaryScreen), then libplist, then variantFromNode. Writing goes through
 * nodeFromVariant and then serialized. Parts that cannot be converted are left out and noted in a
 * list of errors, so a result can arrive together with an error text. Both directions count depth
 * from 1 at the root and stop at the same maximum.
 */
#include "platform/DQPropertyList.h"

#include <QAssociativeIterable>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSequentialIterable>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace {

// Property list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateMSecs = 978307200000LL;

// Binary property list layout (header "bplist00", objects, offset table, 32-byte trailer).
constexpr quint64 kBinaryHeaderSize = 8;
constexpr quint64 kBinaryTrailerSize = 32;
// The high four bits of a marker give the object kind and the low four the byte count as a power
// of two: 0x14 is an integer of 2^4 = 16 bytes, 0x33 a date of 2^3 = 8 bytes.
constexpr uchar kMarkerInt128 = 0x14;
constexpr uchar kMarkerDate = 0x33;

// libplist 2.2 reads XML reals with atof, which follows LC_NUMERIC, and QCoreApplication adopts
// the user's locale at start-up: under a decimal comma "0.75" would read as 0. libplist runs with
// the C numeric rules, set for the calling thread only, so other threads keep their locale.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        // Made once and kept for the life of the process. If it cannot be made, m_previous stays
        // null and the destructor changes nothing.
        static const locale_t cNumeric = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        if (cNumeric)
            m_previous = uselocale(cNumeric);
    }
    ~CNumericLocale()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    // A copy would put the previous locale back a second time, at a moment unrelated to the scope
    // that set it.
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_previous = nullptr;
};

// plist_free releases a node with everything below it, so a PlistPtr may hold only a root. A node
// already added to an array or dictionary belongs to its parent.
struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Answers an empty array when libplist produces no buffer, which encode and loneObjectBytes rely
// on to notice failure. The bytes are copied before the buffer is released.
QByteArray serialized(plist_t node, DQPropertyList::Format format)
{
    char *buffer = nullptr;
    uint32_t length = 0;
    const CNumericLocale numeric;
    if (format == DQPropertyList::Format::Xml) {
        plist_to_xml(node, &buffer, &length);
        const QByteArray bytes(buffer, buffer ? qsizetype(length) : 0);
        plist_to_xml_free(buffer);
        return bytes;
    }
    plist_to_bin(node, &buffer, &length);
    const QByteArray bytes(buffer, buffer ? qsizetype(length) : 0);
    plist_to_bin_free(buffer);
    return bytes;
}

// libplist 2.2 keeps facts its getters hide: whether an integer was stored as a 128-bit unsigned
// value, and the exact double behind a date. The binary form of a lone copy of the node shows
// them: its only object sits right after the header.
QByteArray loneObjectBytes(plist_t node)
{
    const PlistPtr copy(plist_copy(node));
    const QByteArray bytes = serialized(copy.get(), DQPropertyList::Format::Binary);
    // The offset table and trailer still follow the object in these bytes, so callers look only at
    // the marker and the bytes it covers. If serializing failed, mid gives an empty array, which
    // callers check for.
    return bytes.mid(qsizetype(kBinaryHeaderSize));
}

// Nodes libplist's setters cannot make (unsigned values above INT64_MAX, dates outside 32-bit
// seconds) come from its XML reader, which keeps them exactly.
plist_t nodeFromXmlSnippet(const QByteArray &element)
{
    // The element goes in unescaped, so it must already be valid markup; the callers pass only
    // digits and formatted dates. The node stays null if the reader rejects it, and otherwise
    // belongs to the caller.
    const QByteArray xml = "<plist>" + element + "</plist>";
    plist_t node = nullptr;
    const CNumericLocale numeric;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

// Most significant byte first: the bytes 01 02 with width 2 give 1 * 256 + 2 = 258. The width may
// be at most 8, and the caller must have checked that this many bytes are there.
quint64 readBigEndian(const uchar *bytes, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

QString typeName(const QVariant &value)
{
    // An invalid QVariant has no type name, so the pointer is null for it.
    const char *name = value.metaType().name();
    return name ? QString::fromLatin1(name) : QStringLiteral("an empty value");
}

QString tooDeepText()
{
    return QStringLiteral("containers nested deeper than %1 levels").arg(DQPropertyList::maxDepth());
}

// --- QVariant to plist ---

struct Encoding
{
    // Gathered across the whole tree: a value that fails adds its reason here and the conversion
    // goes on with the rest.
    QStringList errors;
    // libplist's XML writer truncates dates toward zero, which moves a date before 2001 with a
    // fraction to the next second; XML keeps whole seconds only, so they are dropped beforehand.
    bool wholeSecondDates = false;
};

// Declared ahead because the container functions below call it for each item while it calls them.
// The caller owns the node it gets; null means the value was left out.
plist_t nodeFromVariant(const QVariant &value, int depth, Encoding &encoding);

plist_t stringNode(const QString &text, Encoding &encoding)
{
    // libplist takes C strings; a NUL would silently cut the text short.
    if (text.contains(QChar(0))) {
        encoding.errors << QStringLiteral("a string holding a NUL character was left out");
        return nullptr;
    }
    // The temporary UTF-8 bytes live until the end of this statement, which is enough because
    // libplist makes its own copy of the string.
    return plist_new_string(text.toUtf8().constData());
}

plist_t unsignedNode(quint64 value)
{
    // 9223372036854775807 still goes through the setter; 9223372036854775808, one higher, takes
    // the XML route, since as a plain 64-bit pattern it would be taken for a negative number.
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return plist_new_uint(value);
    return nodeFromXmlSnippet("<integer>" + QByteArray::number(value) + "</integer>");
}

plist_t dateNode(const QDateTime &date, Encoding &encoding)
{
    if (!date.isValid()) {
        encoding.errors << QStringLiteral("an invalid date was left out");
        return nullptr;
    }
    const qint64 msecs = date.toMSecsSinceEpoch() - kReferenceDateMSecs;
    // Floor division, so dates before 2001 keep a non-negative fraction.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    // For 1.5 seconds before 2001, msecs is -1500, seconds is -((1500 + 999) / 1000) = -2 and the
    // fraction is -1500 + 2000 = 500, so the date is stored as -2 s plus 500000 microseconds.
    const qint64 fractionMsecs = msecs - seconds * 1000;
    // 32-bit seconds reach about 68 years either side of 2001, roughly from the end of 1932 to
    // early 2069.
    if (seconds >= std::numeric_limits<int32_t>::min() && seconds <= std::numeric_limits<int32_t>::max())
        return plist_new_date(int32_t(seconds), encoding.wholeSecondDates ? 0 : int32_t(fractionMsecs * 1000));
    // Outside the setter's range: whole seconds through the XML reader.
    const QDateTime utc = date.toUTC();
    plist_t node = nullptr;
    // The date text has a four-digit year, so other years cannot be written; node then stays null
    // and is reported below, just like a text the reader refuses.
    if (utc.date().year() >= 1 && utc.date().year() <= 9999) {
        // The Z is a literal in this pattern, so the date must have been turned into UTC first or
        // the text would name the wrong moment.
        const QString text = utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
        node = nodeFromXmlSnippet("<date>" + text.toLatin1() + "</date>");
    }
    if (!node)
        encoding.errors << QStringLiteral("a date out of the property list range was left out");
    return node;
}

// Items that fail leave no gap: if the second of three is left out, the third moves to index 1.
// Each child belongs to the array once appended.
plist_t arrayNode(const QVariantList &items, int depth, Encoding &encoding)
{
    plist_t array = plist_new_array();
    for (const QVariant &item : items) {
        if (plist_t child = nodeFromVariant(item, depth + 1, encoding))
            plist_array_append_item(array, child);
    }
    return array;
}

plist_t dictNode(const QVariantMap &entries, int depth, Encoding &encoding)
{
    plist_t dict = plist_new_dict();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Keys reach libplist as C strings, so a key "a", NUL, "b" would be stored as "a" and
        // could replace a real entry of that name.
        if (it.key().contains(QChar(0))) {
            encoding.errors << QStringLiteral("a key holding a NUL character was left out");
            continue;
        }
        if (plist_t child = nodeFromVariant(it.value(), depth + 1, encoding))
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
    }
    return dict;
}

// Containers Qt knows only through their iterables (QList<int>, std::vector<QString>, ...).
plist_t iterableNode(const QVariant &value, int depth, Encoding &encoding)
{
    if (value.canConvert<QSequentialIterable>()) {
        // Copied into a QVariantList so that typed containers follow the same path, depth count
        // and error handling as ordinary lists.
        QVariantList items;
        for (const QVariant &item : value.value<QSequentialIterable>())
            items.append(item);
        return arrayNode(items, depth, encoding);
    }
    if (value.canConvert<QAssociativeIterable>()) {
        const QAssociativeIterable iterable = value.value<QAssociativeIterable>();
        QVariantMap entries;
        for (auto it = iterable.begin(); it != iterable.end(); ++it) {
            const QVariant key = it.key();
            // Property list keys are strings. One key of another type drops the whole dictionary,
            // not just its entry, because the function returns at once.
            if (key.metaType().id() != QMetaType::QString) {
                encoding.errors << QStringLiteral("a dictionary with keys of type %1 was left out").arg(typeName(key));
                return nullptr;
            }
            // If the container holds the same key more than once, the value visited last is kept.
            entries.insert(key.toString(), it.value());
        }
        return dictNode(entries, depth, encoding);
    }
    return nullptr;
}

plist_t nodeFromVariant(const QVariant &value, int depth, Encoding &encoding)
{
    // The recursion ends here, so a very deep value cannot exhaust the stack. Only the part below
    // the limit is lost; its parents are still encoded.
    if (depth > DQPropertyList::maxDepth()) {
        encoding.errors << tooDeepText() + QStringLiteral(" were cut off");
        return nullptr;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // libplist stores every integer in 64 bits; a negative value keeps its two's complement.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return unsignedNode(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QUrl:
        // A QChar of value 0 becomes a one-character string holding NUL, which stringNode leaves
        // out with an error.
        return stringNode(value.toString(), encoding);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime(), encoding);
    case QMetaType::QDate:
        // Midnight in UTC keeps the stored day independent of the machine's time zone. An invalid
        // QDate gives an invalid QDateTime, which dateNode reports.
        return dateNode(value.toDate().startOfDay(Qt::UTC), encoding);
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return arrayNode(value.toList(), depth, encoding);
    case QMetaType::QVariantMap:
        return dictNode(value.toMap(), depth, encoding);
    // Moving the entries into a map sorts them by key, so the output does not depend on the hash's
    // order.
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap entries;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            entries.insert(it.key(), it.value());
        return dictNode(entries, depth, encoding);
    }
    default:
        break;
    }
    // An enumeration has a type id of its own and so matches no case above. It is stored as its
    // number and reads back as a plain integer.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return plist_new_uint(uint64_t(value.toLongLong()));
    if (value.canConvert<QSequentialIterable>() || value.canConvert<QAssociativeIterable>())
        return iterableNode(value, depth, encoding);
    // An invalid QVariant ends up here as well and is reported as "an empty value".
    encoding.errors
        << QStringLiteral("a value of type %1 has no property list form and was left out").arg(typeName(value));
    return nullptr;
}

// --- plist to QVariant ---

QVariant variantFromNode(plist_t node, int depth, QStringList &errors);

// The getter returns the same 64 bits for -1 and for 18446744073709551615. Only above INT64_MAX is
// that unclear, so only then is the node serialized to look at its marker: 16 bytes wide means
// unsigned, anything else negative.
QVariant integerValue(plist_t node)
{
    uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    if (raw <= uint64_t(std::numeric_limits<qint64>::max()))
        return QVariant(qint64(raw));
    const QByteArray object = loneObjectBytes(node);
    if (!object.isEmpty() && uchar(object.at(0)) == kMarkerInt128)
        return QVariant(quint64(raw));
    return QVariant(qint64(raw)); // a negative number in two's complement
}

QVariant dateValue(plist_t node, QStringList &errors)
{
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    qint64 msecs = 0;
    // The getter truncates toward zero, drops the sign of the fraction and saturates outside
    // 32 bits: it is exact only for positive in-range seconds. Otherwise read the stored double.
    if ((seconds > 0 && seconds < std::numeric_limits<int32_t>::max()) || (seconds == 0 && micros == 0)) {
        // Adding 500 rounds to the nearest millisecond: 1499 microseconds give 1, 1500 give 2.
        // Zero seconds with a fraction does not come this way, since the getter reports 0.5 and
        // -0.5 alike.
        msecs = qint64(seconds) * 1000 + (micros + 500) / 1000;
    } else {
        const QByteArray object = loneObjectBytes(node);
        // One marker byte and the eight bytes of a double are needed; this also catches a copy
        // that could not be serialized.
        if (object.size() < 9 || uchar(object.at(0)) != kMarkerDate) {
            errors << QStringLiteral("an unreadable date was left out");
            return {};
        }
        const double stored =
            std::bit_cast<double>(readBigEndian(reinterpret_cast<const uchar *>(object.constData()) + 1, 8));
        // About three million years either way: far beyond any real date, well inside QDateTime.
        if (!std::isfinite(stored) || std::abs(stored) > 1e14) {
            errors << QStringLiteral("a date out of range was left out");
            return {};
        }
        // At the limit of 1e14 seconds this is 1e17 milliseconds, so neither the rounding nor
        // adding the reference date can overflow a qint64.
        msecs = std::llround(stored * 1000.0);
    }
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + msecs, Qt::UTC);
}

QVariant arrayValue(plist_t node, int depth, QStringList &errors)
{
    QVariantList items;
    const uint32_t count = plist_array_get_size(node);
    items.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        const QVariant item = variantFromNode(plist_array_get_item(node, i), depth + 1, errors);
        // An invalid QVariant stands for an item that was left out, with its reason already in
        // errors; the remaining items close up.
        if (item.isValid())
            items.append(item);
    }
    return items;
}

QVariant dictValue(plist_t node, int depth, QStringList &errors)
{
    QVariantMap entries;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (;;) {
        char *key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iter, &key, &child);
        // A null child marks the end of the dictionary. The key is an allocated copy that has to
        // be freed in each round, and freeing a null key does nothing.
        if (!child) {
            std::free(key);
            break;
        }
        const QVariant value = variantFromNode(child, depth + 1, errors);
        // The map orders entries by key, so the order in the document is not kept.
        if (value.isValid())
            entries.insert(QString::fromUtf8(key), value);
        std::free(key);
    }
    std::free(iter);
    return entries;
}

// Borrows the node and copies what it needs, so the result stays valid after the tree is freed. An
// invalid result means the node was left out.
QVariant variantFromNode(plist_t node, int depth, QStringList &errors)
{
    if (depth > DQPropertyList::maxDepth()) {
        errors << tooDeepText() + QStringLiteral(" were cut off");
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return QVariant(flag != 0);
    }
    case PLIST_UINT:
        return integerValue(node);
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return QVariant(real);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer belongs to the node; fromUtf8 copies the text using the given length.
        const char *text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return dateValue(node, errors);
    case PLIST_ARRAY:
        return arrayValue(node, depth, errors);
    case PLIST_DICT:
        return dictValue(node, depth, errors);
    case PLIST_UID:
        errors << QStringLiteral("a keyed-archive UID was left out");
        return {};
    default:
        errors << QStringLiteral("an unknown property list element was left out");
        return {};
    }
}

// --- screening outside input before libplist sees it ---

// Index of the '>' that closes the markup starting at `from`, passing over quoted values;
// -1 when the document ends first. Reports a '[' outside quotes (a DTD internal subset).
qsizetype markupEnd(QByteArrayView text, qsizetype from, bool *sawBracket = nullptr)
{
    // Holds the quote character that opened the current value, or 0 outside one. An apostrophe
    // within double quotes therefore does not end the value, and a '>' within quotes does not end
    // the markup.
    char quote = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' && sawBracket) {
            *sawBracket = true;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

// Refuses entity declarations (libplist has no business resolving them and a property list never
// needs them) and nesting deeper than libplist's unbounded recursion can take. Answers the reason
// for refusing, or an empty text. Truncation is left for the parser to report.
QString screenXml(QByteArrayView text)
{
    // With no terminator this answers the end of the text, so the main loop finds no further '<'
    // and leaves the truncation to the parser.
    auto skipPast = [text](qsizetype from, QByteArrayView terminator) {
        const qsizetype at = text.indexOf(terminator, from);
        return at < 0 ? text.size() : at + terminator.size();
    };
    int depth = 0;
    qsizetype pos = 0;
    while ((pos = text.indexOf('<', pos)) >= 0) {
        const QByteArrayView rest = text.sliced(pos + 1);
        if (rest.startsWith("!--")) {
            // The search starts after the four opening characters, so their own dashes cannot be
            // taken for part of the closing mark. Tags inside a comment are not counted as
            // nesting.
            pos = skipPast(pos + 4, "-->");
        } else if (rest.startsWith("![CDATA[")) {
            pos = skipPast(pos + 9, "]]>");
        } else if (rest.startsWith('?')) {
            pos = skipPast(pos + 2, "?>");
        } else if (rest.startsWith("!DOCTYPE")) {
            bool internalSubset = false;
            const qsizetype end = markupEnd(text, pos + 1, &internalSubset);
            if (internalSubset)
                return QStringLiteral("document type declarations with entity or other declarations are not accepted");
            if (end < 0)
                return {};
            pos = end + 1;
        } else if (rest.startsWith('!')) {
            return QStringLiteral("markup declarations are not accepted in a property list");
        } else {
            // An opening tag adds a level, a closing tag removes one and a self-closing tag
            // changes nothing. The outer plist element and leaf elements count too: plist, array,
            // string makes 3 levels here, where variantFromNode counts 2.
            const qsizetype end = markupEnd(text, pos + 1);
            if (end < 0)
                return {};
            if (rest.startsWith('/'))
                --depth;
            else if (text.at(end - 1) != '/' && ++depth > DQPropertyList::maxDepth())
                return tooDeepText();
            pos = end + 1;
        }
    }
    return {};
}

// Walks the object graph of a binary property list without recursion, each object once, and
// refuses what libplist would choke on: references to missing objects, cycles, nesting deeper
// than maxDepth() and shared objects whose copies (libplist copies every reference) would exceed
// maxExpandedObjects(). Answers the reason for refusing, or an empty text.
class BinaryScreen
{
public:
    // Keeps a pointer into the data without copying it, so the array must outlive this object and
    // stay unchanged.
    explicit BinaryScreen(const QByteArray &data)
        : m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(quint64(data.size()))
    {}

    QString refusal()
    {
        // With fewer than 8 + 32 + 1 = 41 bytes there is no room for an object, and the trailer
        // reads below could start before the buffer.
        if (m_size < kBinaryHeaderSize + kBinaryTrailerSize + 1)
            return QStringLiteral("a truncated binary property list");
        const uchar *trailer = m_bytes + m_size - kBinaryTrailerSize;
        // Trailer fields: byte 6 is the width of an offset, byte 7 the width of a reference, then
        // three 8-byte numbers: object count, index of the top object and position of the offset
        // table.
        m_offsetWidth = trailer[6];
        m_refWidth = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        const quint64 top = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        auto validWidth = [](int width) { return width == 1 || width == 2 || width == 4 || width == 8; };
        // The order matters: the width is known to be non-zero before the division, and the table
        // position is in range before the subtraction. Dividing also avoids overflow in count
        // times width. In a 100-byte file with the table at 58 and width 1, 100 - 32 - 58 = 10
        // offsets fit.
        if (!validWidth(m_offsetWidth) || !validWidth(m_refWidth) || m_count == 0 || top >= m_count ||
            m_tableOffset < kBinaryHeaderSize || m_tableOffset > m_size - kBinaryTrailerSize ||
            m_count > (m_size - kBinaryTrailerSize - m_tableOffset) / quint64(m_offsetWidth))
            return damaged();
        // Writers emit only reachable objects, so more objects than the limit is already too many.
        if (m_count > DQPropertyList::maxExpandedObjects())
            return tooMany();
        // The object count is within the limit by now, which bounds the per-object tables walk
        // allocates.
        return walk(top);
    }

private:
    // The byte position of the first reference and the number of references. An object that is not
    // a container has a count of 0.
    struct Children
    {
        quint64 refsAt = 0;
        quint64 count = 0;
    };
    // One container or leaf on the current path. next is the reference to follow next, deepest the
    // greatest height among finished children, and expanded the number of objects the subtree
    // becomes once every reference is copied, itself included.
    struct Frame
    {
        quint64 index;
        Children children;
        quint64 next;
        quint32 deepest;
        quint64 expanded;
    };
    // OnPath marks an ancestor of the object being visited, so meeting it again means a cycle.
    // Done marks a finished object whose height and expanded count can be reused.
    enum State : quint8 { Unseen, OnPath, Done };

    static QString damaged() { return QStringLiteral("a damaged binary property list"); }
    static QString tooMany()
    {
        return QStringLiteral("a binary property list with more than %1 objects")
            .arg(DQPropertyList::maxExpandedObjects());
    }

    bool childrenOf(quint64 index, Children &out) const
    {
        // The index must be below m_count; refusal has checked that the whole offset table lies
        // before the trailer.
        const quint64 offset = readBigEndian(m_bytes + m_tableOffset + index * quint64(m_offsetWidth), m_offsetWidth);
        if (offset < kBinaryHeaderSize || offset >= m_tableOffset)
            return false;
        const uchar marker = m_bytes[offset];
        const int kind = marker >> 4;
        out = {};
        if (kind != 0xA && kind != 0xC && kind != 0xD) // array, set, dict
            return true;
        // 0xD2 is a dictionary of 2 pairs, giving 4 references. The bytes AF 10 14 are an array
        // whose count follows in one byte: 0x14 = 20 references.
        quint64 count = marker & 0x0F;
        quint64 pos = offset + 1;
        if (count == 0x0F) { // the count follows as an integer object
            if (pos >= m_tableOffset || (m_bytes[pos] >> 4) != 1 || (m_bytes[pos] & 0x0F) > 3)
                return false;
            const int width = 1 << (m_bytes[pos] & 0x0F);
            if (pos + 1 + quint64(width) > m_tableOffset)
                return false;
            count = readBigEndian(m_bytes + pos + 1, width);
            pos += 1 + quint64(width);
        }
        if (kind == 0xD) { // keys, then values
            // Checked before doubling, as a huge count could otherwise wrap around to a small one
            // and pass the next test.
            if (count > m_size)
                return false;
            count *= 2;
        }
        // pos is never past the table here, so the subtraction cannot wrap. Afterwards walk can
        // read all the references without checking bounds.
        if (count > (m_tableOffset - pos) / quint64(m_refWidth))
            return false;
        out = {pos, count};
        return true;
    }

    // Visits depth first and settles an object after its children. If an array refers 10 times to
    // one array that refers 10 times to one string, the string counts 1, the inner array 1 + 10 =
    // 11 and the outer 1 + 10 * 11 = 111, though only three objects are stored.
    QString walk(quint64 top)
    {
        const quint64 maxDepth = quint64(DQPropertyList::maxDepth());
        std::vector<quint8> state(m_count, Unseen);
        // Heights are kept in 16 bits and expanded counts in 32, so maxDepth() and
        // maxExpandedObjects() must stay within those ranges.
        std::vector<quint16> depthOf(m_count, 0);
        std::vector<quint32> expandedOf(m_count, 0);
        std::vector<Frame> path;
        auto enter = [&](quint64 index) {
            Children children;
            if (!childrenOf(index, children))
                return false;
            state[index] = OnPath;
            path.push_back({index, children, 0, 0, 1});
            return true;
        };
        if (!enter(top))
            return damaged();
        while (!path.empty()) {
            Frame &frame = path.back();
            if (frame.next < frame.children.count) {
                const quint64 child =
                    readBigEndian(m_bytes + frame.children.refsAt + frame.next * quint64(m_refWidth), m_refWidth);
                ++frame.next;
                if (child >= m_count)
                    return damaged();
                if (state[child] == OnPath)
                    return QStringLiteral("a binary property list that contains itself");
                if (state[child] == Done) {
                    // The path length is the depth of the current object: at depth 3, a finished
                    // child of height 2 reaches level 5. The check is repeated for each reference,
                    // as a shared object may be reached at different depths.
                    if (path.size() + depthOf[child] > maxDepth)
                        return tooDeepText();
                    frame.deepest = std::max<quint32>(frame.deepest, depthOf[child]);
                    frame.expanded += expandedOf[child];
                    // Testing after each addition keeps the sum from overflowing and ensures that
                    // the value stored in expandedOf is within the limit.
                    if (frame.expanded > DQPropertyList::maxExpandedObjects())
                        return tooMany();
                    continue;
                }
                if (path.size() >= maxDepth)
                    return tooDeepText();
                // Entering adds to the path, which may move its elements, so frame must not be
                // used after this call; the loop fetches it again.
                if (!enter(child))
                    return damaged();
                continue;
            }
            // A copy, because pop_back destroys the element that frame refers to.
            const Frame done = frame;
            path.pop_back();
            state[done.index] = Done;
            depthOf[done.index] = quint16(done.deepest + 1);
            expandedOf[done.index] = quint32(done.expanded);
            if (!path.empty()) {
                path.back().deepest = std::max<quint32>(path.back().deepest, depthOf[done.index]);
                path.back().expanded += done.expanded;
                if (path.back().expanded > DQPropertyList::maxExpandedObjects())
                    return tooMany();
            }
        }
        return {};
    }

    const uchar *m_bytes;
    quint64 m_size;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_count = 0;
    quint64 m_tableOffset = 0;
};

// Also runs when there are no errors, so it clears an old text in the caller's variable. A null
// pointer means the caller does not want the text.
void storeErrors(const QStringList &errors, QString *error)
{
    if (error)
        *error = errors.join(QStringLiteral("; "));
}

QVariant readScreened(const QByteArray &data, QStringList &errors)
{
    if (data.isEmpty()) {
        errors << QStringLiteral("empty input is not a property list");
        return {};
    }
    if (data.size() > DQPropertyList::maxInputSize()) {
        errors << QStringLiteral("a property list larger than %1 bytes").arg(DQPropertyList::maxInputSize());
        return {};
    }
    // The size check above must come first: libplist takes 32-bit lengths, and a larger size would
    // be cut here.
    const auto length = uint32_t(data.size());
    const bool binary = plist_is_binary(data.constData(), length) != 0;
    const QString refusal = binary ? BinaryScreen(data).refusal() : screenXml(data);
    if (!refusal.isEmpty()) {
        errors << QStringLiteral("refused %1").arg(refusal);
        return {};
    }
    plist_t root = nullptr;
    const CNumericLocale numeric;
    if (binary)
        plist_from_bin(data.constData(), length, &root);
    else
        plist_from_xml(data.constData(), length, &root);
    if (!root) {
        errors << (binary ? QStringLiteral("not a readable binary property list")
                          : QStringLiteral("not a readable XML property list"));
        return {};
    }
    // Frees the tree on return, after variantFromNode has copied the values out.
    const PlistPtr owner(root);
    return variantFromNode(root, 1, errors);
}

// XML asks for whole-second dates and binary keeps the fraction. The root is null when the top
// value itself has no property list form; the reason is then in errors.
PlistPtr encodedRoot(const QVariant &value, DQPropertyList::Format format, QStringList &errors)
{
    Encoding encoding;
    encoding.wholeSecondDates = format == DQPropertyList::Format::Xml;
    PlistPtr root(nodeFromVariant(value, 1, encoding));
    errors << encoding.errors;
    return root;
}

QByteArray encode(const QVariant &value, DQPropertyList::Format format, QString *error)
{
    QStringList errors;
    const PlistPtr root = encodedRoot(value, format, errors);
    QByteArray bytes;
    if (root)
        bytes = serialized(root.get(), format);
    // A null root already has its reason in the list, so this message is only for a tree that
    // libplist failed to write.
    if (root && bytes.isEmpty())
        errors << QStringLiteral("the property list could not be encoded");
    storeErrors(errors, error);
    return bytes;
}

} // namespace

QVariant DQPropertyList::read(const QByteArray &data, QString *error)
{
    QStringList errors;
    const QVariant value = readScreened(data, errors);
    storeErrors(errors, error);
    return value;
}

QVariant DQPropertyList::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        storeErrors({QStringLiteral("cannot open %1: %2").arg(path, file.errorString())}, error);
        return {};
    }
    // Checked before readAll so that an oversized file is not loaded into memory; read checks the
    // size of the bytes actually read.
    if (file.size() > maxInputSize()) {
        storeErrors({QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxInputSize())}, error);
        return {};
    }
    // Read into a local text so that the path can be put in front of it, and so that a success
    // leaves the caller's text empty.
    QString readError;
    const QVariant value = read(file.readAll(), &readError);
    if (error)
        *error = readError.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(path, readError);
    return value;
}

QByteArray DQPropertyList::toXml(const QVariant &value, QString *error)
{
    return encode(value, Format::Xml, error);
}

QByteArray DQPropertyList::toBinary(const QVariant &value, QString *error)
{
    return encode(value, Format::Binary, error);
}

// Encodes before touching the file, so a value that cannot be encoded leaves an existing file as
// it was. True means a document was written, though error may still name parts that were left out.
bool DQPropertyList::writeFile(const QString &path, const QVariant &value, Format format, QString *error)
{
    QString encodeError;
    const QByteArray bytes = encode(value, format, &encodeError);
    if (error)
        *error = encodeError;
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit puts it in place, so after a failure at any
    // of these steps the old contents remain.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString failure = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        // Keeps the encoding errors in front of the write failure, so that neither hides the
        // other.
        if (error)
            *error = encodeError.isEmpty() ? failure : encodeError + QStringLiteral("; ") + failure;
        return false;
    }
    return true;
}

// Runs both conversions on a node tree without producing bytes, to show the types and losses a
// value takes on: an int comes back as a qint64, a QDate as a UTC QDateTime, and for XML a date
// loses its fraction of a second. Errors from both directions are joined.
QVariant DQPropertyList::normalized(const QVariant &value, Format format, QString *error)
{
    QStringList errors;
    QVariant result;
    if (const PlistPtr root = encodedRoot(value, format, errors))
        result = variantFromNode(root.get(), 1, errors);
    storeErrors(errors, error);
    return result;
}
