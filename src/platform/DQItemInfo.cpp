#include "platform/DQItemInfo.h"

#include "platform/DQFileSystem.h"
#include "platform/DQPath.h"

#include <QSet>
#include <QStringList>

namespace {

// Folder extensions that the Mac declares as packages: applications and their plug-ins, the
// document packages of Apple's and common applications, and the media libraries.
const char kPackageExtensions[] = "app bundle framework plugin kext appex xpc mdimporter qlgenerator prefpane saver "
                                  "wdgt scptd action workflow photolibrary photoslibrary migratedphotolibrary "
                                  "aplibrary migratedaplibrary approject imovielibrary imovieproject tvlibrary "
                                  "musiclibrary rtfd lpdf pages numbers key screenflow rcproject logicx band "
                                  "fcpbundle xcodeproj xcworkspace xcarchive dsym playground docset sparsebundle pkg "
                                  "mpkg download";

bool isFolderNamed(const QString &name, const char *expected)
{
    // Mac volumes ignore case by default, so a library copied from one may come with any case.
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

} // namespace

DQItemInfo::Info DQItemInfo::itemInfo(const QString &path)
{
    const std::optional<struct stat> info = DQFileSystem::status(path, DQFileSystem::Links::DoNotFollow);
    if (!info)
        return Info();
    return itemInfo(path, *info);
}

DQItemInfo::Info DQItemInfo::itemInfo(const QString &path, const struct stat &status)
{
    Info result;
    result.ok = true;
    if (!S_ISDIR(status.st_mode))
        return result;

    const QString extension = DQPath::pathExtension(path);
    const QString name = DQPath::lastPathComponent(path);
    result.isPackage = isPackageExtension(extension);
    if (extension.compare(QLatin1String("app"), Qt::CaseInsensitive) == 0) {
        result.fileType = QStringLiteral("APPL");
    } else if (isFolderNamed(name, "iPhoto Library") &&
               DQFileSystem::isRegularFile(DQPath::appendingPathComponent(path, QStringLiteral("AlbumData.xml")),
                                           DQFileSystem::Links::Follow)) {
        // The Mac marks these with the package bit, which does not survive a copy to Linux.
        result.fileType = QStringLiteral("iPlb");
        result.isPackage = true;
    } else if (isFolderNamed(name, "Photo Booth Library")) {
        result.fileType = QStringLiteral("PBLb");
        result.isPackage = true;
    }
    return result;
}

bool DQItemInfo::isPackageExtension(const QString &extension)
{
    static const QSet<QString> extensions = [] {
        const QStringList list = QString::fromLatin1(kPackageExtensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    }();
    return !extension.isEmpty() && extensions.contains(extension.toLower());
}
