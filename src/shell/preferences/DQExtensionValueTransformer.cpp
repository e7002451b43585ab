/*
 * Cleans extension texts and adds or drops the leading point, for one string or a whole list. Both
 * directions share the same cleaning, so a finished token can go in again: ".jpg" is stripped to
 * "jpg" and then gets its one point back.
 */
#include "shell/preferences/DQExtensionValueTransformer.h"

#include <QStringList>

namespace {

const QString kKeptPunctuation = QStringLiteral("$!{}~_^");

template<typename Transform>
QVariant mapped(const QVariant &value, Transform transform)
{
    // Both list types come back as a QStringList. An element that cleans down to nothing stays in
    // it as an empty string, so the count is kept.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        QStringList result;
        for (const QVariant &element : value.toList())
            result.append(transform(element.toString()));
        return result;
    }
    if (value.typeId() == QMetaType::QString)
        return transform(value.toString());
    return value;
}

} // namespace

bool DQExtensionValueTransformer::isNonExtensionCharacter(QChar character)
{
    if (character.isSpace())
        return true;
    // Only Unicode punctuation is dropped here; symbols such as + are not punctuation, so "c++"
    // stays whole.
    return character.isPunct() && !kKeptPunctuation.contains(character);
}

QString DQExtensionValueTransformer::reverseTransformExtension(const QString &token) const
{
    QString kept;
    kept.reserve(token.size());
    for (const QChar character : token) {
        if (!isNonExtensionCharacter(character))
            kept.append(character);
    }
    return kept.toLower();
}

QString DQExtensionValueTransformer::transformExtension(const QString &extension) const
{
    if (extension.isEmpty() || extension.startsWith(QLatin1Char('.')))
        return extension.isNull() ? QString(QLatin1String("")) : extension;
    return QLatin1Char('.') + extension;
}

QVariant DQExtensionValueTransformer::transformedValue(const QVariant &value) const
{
    return mapped(value, [this](const QString &text) { return transformExtension(reverseTransformExtension(text)); });
}

QVariant DQExtensionValueTransformer::reverseTransformedValue(const QVariant &value) const
{
    return mapped(value, [this](const QString &text) { return reverseTransformExtension(text); });
}
