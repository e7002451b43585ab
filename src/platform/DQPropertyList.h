#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Property lists (XML and binary) as QVariant values, on top of libplist.
//
// Reading answers the plist types as: dict -> QVariantMap, array -> QVariantList, string -> QString,
// bool -> bool, integer -> qint64 (values above INT64_MAX -> quint64), real -> double,
// date -> QDateTime in UTC, data -> QByteArray. XML keeps dates to the second, binary to the
// millisecond (to the second outside the years 1933 to 2069, which libplist cannot set otherwise).
// Writing accepts those and the other value types with an obvious plist form (the other integer
// and floating types, QStringList, QVariantHash, QDate, QUrl, QChar, enumerations, registered
// sequential containers and string-keyed associative containers).
//
// Property lists also come from other machines (copied preference files), so input is screened
// before libplist sees it: XML documents with an internal DTD subset (entity declarations) are
// refused, nesting deeper than maxDepth() and binary object graphs that would expand beyond
// maxExpandedObjects() (shared references, cycles) are refused, because libplist recurses without a
// limit and copies shared objects. Bad input answers an invalid QVariant and an error text.
//
// A value that cannot be converted (an unsupported QVariant type, a plist UID) is left out with an
// error text; the rest of the value is still converted. All members are safe from any thread.
class DQPropertyList
{
public:
    enum class Format { Xml, Binary };

    // Containers nested deeper than this are refused (reading) or cut off with an error (writing).
    static constexpr int maxDepth() { return 512; }
    // Binary property lists whose objects, counted once per reference, exceed this are refused.
    static constexpr quint64 maxExpandedObjects() { return 2'000'000; }
    // Larger input is refused without being parsed.
    static constexpr qint64 maxInputSize() { return qint64(256) * 1024 * 1024; }

    // XML or binary, told apart by the binary header.
    static QVariant read(const QByteArray &data, QString *error = nullptr);
    static QVariant readFile(const QString &path, QString *error = nullptr);

    // Answer an empty array when the top value itself cannot be converted.
    static QByteArray toXml(const QVariant &value, QString *error = nullptr);
    static QByteArray toBinary(const QVariant &value, QString *error = nullptr);

    // Writes through QSaveFile, so readers see the old file or the whole new one, never a part.
    static bool writeFile(const QString &path, const QVariant &value, Format format = Format::Xml,
                          QString *error = nullptr);

    // The value as reading its written form would answer it (int -> qint64, QStringList ->
    // QVariantList, dates in UTC to the second in XML and to the millisecond in binary,
    // unsupported parts left out).
    static QVariant normalized(const QVariant &value, Format format, QString *error = nullptr);
};
