#pragma once

#include <QByteArray>
#include <QString>

// The program's bundled resources (everything under resources/, compiled in at ":/").
// Callers ask by file name and type, as they would ask an application bundle, without
// knowing which folder of the resource tree holds the file.
class DQBundle
{
public:
    // The ":/..." path of the resource named "<name>.<type>" (or just "<name>" when the type
    // is empty); empty when there is none. A name holding a slash is taken as a path below ":/".
    // When two folders hold the same file name, the shallower one (then the first by path) wins.
    static QString pathForResource(const QString &name, const QString &type);

    // The resource's bytes; empty with *ok false when it is missing or unreadable.
    static QByteArray dataForResource(const QString &name, const QString &type, bool *ok = nullptr);
};
