#pragma once

#include <QString>
#include <QVariant>

// Between an extension group's stored extensions ("jpg": lower case, no point) and the tokens the
// user sees and types (".jpg"). What the user types is cleaned first: punctuation (except the
// characters $ ! { } ~ _ ^, which do occur in real extensions) and white space go, the rest is
// lower-cased. So " .JPG " becomes ".jpg" and "tar.gz" becomes ".targz".
class DQExtensionValueTransformer
{
public:
    // Stored form to tokens: a list gives a list, a string a string, anything else comes back as is.
    QVariant transformedValue(const QVariant &value) const;
    // Tokens to stored form, the same way.
    QVariant reverseTransformedValue(const QVariant &value) const;

    // "" stays ""; a text with a leading point is kept; any other gets one.
    QString transformExtension(const QString &extension) const;
    QString reverseTransformExtension(const QString &token) const;

    static bool isNonExtensionCharacter(QChar character);
};
