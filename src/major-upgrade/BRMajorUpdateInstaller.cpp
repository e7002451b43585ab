/*
 * Works in a fixed order: prepareStaging() makes a hidden folder, the caller unpacks into it, and
 * install() checks the result and renames it into place. The QTemporaryDir in m_staging owns that
 * folder and deletes it when dropped, so a second prepareStaging() discards the first.
 */
#include "major-upgrade/BRMajorUpdateInstaller.h"

#include <QDir>
#include <QFileInfo>

const QString BRMajorUpdateInstaller::NewVersionName = QStringLiteral("Dupliqa 2.app");
const QString BRMajorUpdateInstaller::NewVersionProgram = QStringLiteral("AppRun");

BRMajorUpdateInstaller::BRMajorUpdateInstaller(const QString &applicationsFolder) : m_applications(applicationsFolder)
{}

QString BRMajorUpdateInstaller::installedPath() const
{
    return QDir(m_applications).filePath(NewVersionName);
}

QString BRMajorUpdateInstaller::programPath() const
{
    return QDir(installedPath()).filePath(NewVersionProgram);
}

QString BRMajorUpdateInstaller::prepareStaging()
{
    // The result is not tested here: without the folder the temporary one cannot be made either,
    // and isValid() reports that.
    QDir().mkpath(m_applications);
    m_staging = std::make_unique<QTemporaryDir>(QDir(m_applications).filePath(QStringLiteral(".Dupliqa 2-XXXXXX")));
    if (!m_staging->isValid())
        m_staging.reset();
    return stagingPath();
}

bool BRMajorUpdateInstaller::install(QString *why)
{
    QString reason;
    if (!m_staging) {
        reason = QStringLiteral("nothing was unpacked");
    } else {
        const QString unpacked = QDir(m_staging->path()).filePath(NewVersionName);
        const QFileInfo bundle(unpacked);
        // isFile() and isExecutable() follow links, so the real path is compared as well. The
        // slash added to the prefix keeps a neighbour such as "Dupliqa 2.app-old/AppRun" from
        // matching.
        const QFileInfo program(QDir(unpacked).filePath(NewVersionProgram));
        // The program must be an executable inside the new version's own folder, not a link out of it.
        const bool complete = bundle.isDir() && !bundle.isSymLink() && program.isFile() && program.isExecutable() &&
                              program.canonicalFilePath().startsWith(bundle.canonicalFilePath() + QLatin1Char('/'));
        // exists() is false for a link whose target is gone, so links are tested separately; a
        // dangling one also blocks the install.
        const QString target = installedPath();
        if (!complete)
            reason =
                QStringLiteral("the archive holds no %1 with its program %2").arg(NewVersionName, NewVersionProgram);
        else if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            reason = QStringLiteral("%1 is already there").arg(target);
        else if (!QDir().rename(unpacked, target))
            reason = QStringLiteral("%1 could not be moved to %2").arg(unpacked, target);
    }
    // After a successful rename the application has left this folder, so only leftovers are
    // deleted.
    dropStaging();
    if (why)
        *why = reason;
    return reason.isEmpty();
}
