#pragma once

#include <QString>

// Uniform type identifiers on a desktop that has none of its own.
//
// A fixed table holds the identifiers the program reasons about ("public.jpeg", "com.adobe.pdf",
// "com.apple.iwork.pages.pages", ...), each with the identifiers it conforms to and its filename
// extensions, so a file copied from a Mac is typed as it was typed there. Extensions the table
// does not know are asked of the freedesktop MIME database; a real MIME type answers an
// identifier of the form "org.freedesktop.mime.<type>.<subtype>" whose conformance follows the
// MIME type's family and ancestors. An extension neither knows answers "dyn.<extension>", and the
// empty extension answers "dyn." (as the Mac answers a dynamic identifier for it): dynamic
// identifiers conform to nothing but themselves.
//
// Extensions and identifiers compare case-insensitively. Everything here is safe to call from
// any thread; the table is built once on first use and MIME answers are remembered.
class DQTypeIdentifiers
{
public:
    // The identifier that names files with this extension (no leading dot).
    static QString preferredIdentifierForExtension(const QString &extension);

    // Whether identifier is parent or, through the table, declares it among its ancestors.
    // Reflexive and transitive; an unknown identifier conforms only to itself.
    static bool conformsTo(const QString &identifier, const QString &parent);

    // preferredIdentifierForExtension of the path's extension (a leading dot never starts one).
    static QString identifierForPath(const QString &path);

    // The MIME type files of this identifier carry ("image/jpeg"); empty when there is none
    // (abstract identifiers like "public.item", dynamic ones).
    static QString mimeTypeForIdentifier(const QString &identifier);

    // A human description of the kind ("JPEG image"), from the MIME database; empty when unknown.
    static QString descriptionForIdentifier(const QString &identifier);
};
