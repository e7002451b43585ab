#pragma once

#include <QString>

// Where the icon of a path comes from. Exactly one member is set: a resource image name, or the
// path whose workspace icon the view should show. The engine links no GUI module and icons are
// only ever made on the GUI thread, so the engine answers the source and the view makes the image.
struct DQIconSource
{
    QString imageName;
    QString path;
};

// The icon helper for sandboxed runs. Older frameworks (1265 and below) showed generic icons for
// the user's real home and its standard folders from inside a sandbox, so we bring our own images
// for those.
class DQSandboxIcons
{
public:
    static DQIconSource iconSourceForFileUnderSandboxing(const QString &path);

    // The same decision with the sandbox flag and framework version given, so both branches can be
    // exercised in one process.
    static DQIconSource iconSourceForFile(const QString &path, bool sandboxed, double frameworkVersion);
};
