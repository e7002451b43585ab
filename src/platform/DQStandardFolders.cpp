/*
 * Works out the user's folders from two sources, Qt's user directories and the XDG environment
 * variables, and ties both to the home folder that DQUserAccount gives as the real one. The named
 * folders mostly go through underRealHome and the base folders through baseDirectory, while
 * application support and the home trash build on dataHome. Nothing is kept between calls, and no
 * folder is created here.
 */
#include "platform/DQStandardFolders.h"

#include "platform/DQPath.h"
#include "platform/DQUserAccount.h"

#include <QStandardPaths>
#include <QStorageInfo>

#include <unistd.h>

namespace {

// QStandardPaths builds on $HOME; we want the same folder under the real home.
QString underRealHome(QStandardPaths::StandardLocation location, const QString &fallbackName)
{
    const QString realHome = DQUserAccount::realHomeDirectory();
    const QString found = QStandardPaths::writableLocation(location);
    if (found.isEmpty())
        return DQPath::appendingPathComponent(realHome, fallbackName);
    const QString processHome = DQUserAccount::processHomeDirectory();
    // Only a folder inside the process's home is moved; one placed elsewhere, such as /data/Music,
    // is returned as found. With a process home of /tmp/h and a real home of /home/u,
    // /tmp/h/Desktop loses its first 6 characters and /Desktop is appended to /home/u.
    if (processHome != realHome && DQPath::isSubpath(found, processHome))
        return DQPath::appendingPathComponent(realHome, found.mid(processHome.size()));
    return found;
}

// The XDG base-directory rule: the variable when it holds an absolute path, else the default.
QString baseDirectory(const char *variable, const QString &defaultBelowHome)
{
    // An unset variable reads as empty and so takes the default, just as a relative value such as
    // cfg does.
    const QString value = DQPath::fromNative(qgetenv(variable));
    if (value.startsWith(QLatin1Char('/')))
        return DQPath::standardized(value);
    return DQPath::appendingPathComponent(DQUserAccount::realHomeDirectory(), defaultBelowHome);
}

} // namespace

QString DQStandardFolders::home()
{
    return DQUserAccount::realHomeDirectory();
}

QString DQStandardFolders::desktop()
{
    return underRealHome(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
}

QString DQStandardFolders::documents()
{
    return underRealHome(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
}

QString DQStandardFolders::music()
{
    return underRealHome(QStandardPaths::MusicLocation, QStringLiteral("Music"));
}

QString DQStandardFolders::movies()
{
    return underRealHome(QStandardPaths::MoviesLocation, QStringLiteral("Videos"));
}

QString DQStandardFolders::pictures()
{
    return underRealHome(QStandardPaths::PicturesLocation, QStringLiteral("Pictures"));
}

QString DQStandardFolders::downloads()
{
    return underRealHome(QStandardPaths::DownloadLocation, QStringLiteral("Downloads"));
}

QString DQStandardFolders::applications()
{
    return DQPath::appendingPathComponent(DQUserAccount::realHomeDirectory(), QStringLiteral("Applications"));
}

QString DQStandardFolders::configHome()
{
    return baseDirectory("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString DQStandardFolders::dataHome()
{
    return baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString DQStandardFolders::cacheHome()
{
    return baseDirectory("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString DQStandardFolders::applicationSupport()
{
    return DQPath::appendingPathComponent(dataHome(), QStringLiteral("Dupliqa"));
}

QStringList DQStandardFolders::trashFolders()
{
    QStringList folders{DQPath::appendingPathComponent(dataHome(), QStringLiteral("Trash"))};
    const QString uid = QString::number(getuid());
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid())
            continue;
        const QString root = volume.rootPath();
        // For user 1000 and a volume at /mnt/usb these are /mnt/usb/.Trash-1000 and
        // /mnt/usb/.Trash/1000.
        for (const QString &trash : {DQPath::appendingPathComponent(root, QStringLiteral(".Trash-") + uid),
                                     DQPath::appendingPathComponent(root, QStringLiteral(".Trash/") + uid)}) {
            // A root that is listed twice would otherwise give its folders twice. The earlier
            // place in the order is kept, so the home trash stays in front.
            if (!folders.contains(trash))
                folders << trash;
        }
    }
    return folders;
}
