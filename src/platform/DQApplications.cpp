#include "platform/DQApplications.h"

#include "platform/DQPath.h"
#include "platform/DQPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace {

// Desktop entries are a few kilobytes; anything far larger is not one worth reading whole.
constexpr qint64 kMaxDesktopEntrySize = 64 * 1024;
// Information files of real applications are a few kilobytes as well.
constexpr qint64 kMaxInfoFileSize = 4 * 1024 * 1024;

// The XDG data folders, most important first (relative entries are ignored, as the rules ask).
QStringList dataFolders()
{
    QStringList folders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    folders << (QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + QStringLiteral("/.local/share"));
    QStringList dataDirs;
    for (const QString &folder : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            dataDirs << folder;
    }
    if (dataDirs.isEmpty())
        dataDirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    folders << dataDirs;
    return folders;
}

// The entry of that name in the folder, the exact spelling first, else any spelling.
QString entryInFolder(const QString &folder, const QString &fileName)
{
    const QString exact = DQPath::appendingPathComponent(folder, fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return DQPath::appendingPathComponent(folder, name);
    }
    return {};
}

// Whether the desktop entry describes an application that is not hidden ("Hidden=true" means
// the user removed it).
bool isVisibleApplicationEntry(const QString &path)
{
    const QHash<QString, QString> values = DQApplications::desktopEntryValues(path);
    return values.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           values.value(QStringLiteral("Type")) == QLatin1String("Application");
}

} // namespace

QStringList DQApplications::applicationFolders()
{
    QStringList folders;
    for (const QString &folder : dataFolders())
        folders << DQPath::appendingPathComponent(folder, QStringLiteral("applications"));
    return folders;
}

QString DQApplications::pathForApplicationWithIdentifier(const QString &bundleId)
{
    // The identifier only ever names a file inside the application folders, never a path.
    if (bundleId.isEmpty() || bundleId.contains(QLatin1Char('/')) || bundleId.contains(QChar()))
        return {};
    if (bundleId.startsWith(QLatin1String("com.apple."), Qt::CaseInsensitive))
        return {};
    const QString fileName = bundleId + QStringLiteral(".desktop");
    for (const QString &folder : applicationFolders()) {
        const QString entry = entryInFolder(folder, fileName);
        if (!entry.isEmpty())
            return isVisibleApplicationEntry(entry) ? entry : QString();
    }
    return {};
}

QString DQApplications::applicationToOpenPath(const QString &path)
{
    Q_UNUSED(path);
    return {};
}

QString DQApplications::bundleVersionOfApplication(const QString &appPath)
{
    const QFileInfo application(appPath);
    if (!application.isDir() || DQPath::pathExtension(appPath).compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
        return {};
    const QString infoPath = DQPath::appendingPathComponent(appPath, QStringLiteral("Contents/Info.plist"));
    const QFileInfo info(infoPath);
    if (!info.isFile() || info.size() > kMaxInfoFileSize)
        return {};
    const QVariant version = DQPropertyList::readFile(infoPath).toMap().value(QStringLiteral("CFBundleVersion"));
    // Some applications write the version as a number rather than a string.
    switch (version.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return version.toString();
    default:
        return {};
    }
}

QHash<QString, QString> DQApplications::desktopEntryValues(const QString &entryPath)
{
    QHash<QString, QString> values;
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.read(kMaxDesktopEntrySize)).split(QLatin1Char('\n'));
    bool inMainGroup = false;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}
