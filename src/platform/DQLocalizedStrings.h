#pragma once

#include "platform/DQStringFormat.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

// The program's user-visible texts, looked up by key in the string tables bundled at
// ":/strings/<table>.strings". Each table is read once and kept; lookups are safe from any thread.
class DQLocalizedStrings
{
public:
    // The text for the key; the key itself when the table or the entry is missing, so an
    // untranslated text still shows something readable.
    static QString localizedString(const QString &key, const QString &table = QStringLiteral("Localizable"));

    // The localized text used as a format (%@, %d, %lu, ...), filled in one pass: an argument
    // holding "%" or "%@" is copied verbatim.
    static QString format(const QString &key, const QString &table, const QVariantList &arguments);

    // The same with the arguments listed one by one.
    template<typename... Args>
    requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, QVariantList> && ...))) static QString
        format(const QString &key, const QString &table, Args &&...args)
    {
        return format(key, table, QVariantList{QVariant::fromValue(std::forward<Args>(args))...});
    }

    // Reads a table in the ".strings" format: `"key" = "value";` entries, /* */ and // comments,
    // the escapes \" \\ \n \t \r \UXXXX (and the other C letters), unquoted keys and values made
    // of letters, digits, "_", "." and "-", and `"key";` for a text equal to its key. The data may
    // be UTF-8 or UTF-16/UTF-32 with a byte-order mark. On a syntax error the entries before it are
    // kept and *error describes where it went wrong; otherwise *error is cleared.
    static QHash<QString, QString> parseStringsFile(const QByteArray &data, QString *error = nullptr);
};
