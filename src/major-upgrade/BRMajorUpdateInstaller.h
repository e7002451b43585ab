#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Puts the new version in place: "Dupliqa 2.app", a folder holding the program "AppRun", in the
// user's Applications folder. The archive is unpacked into a private folder (0700) beside its
// final place, on the same disk, so that putting it there is one rename and nobody ever sees, or
// starts, a half-written application. An application already standing there is never replaced.
class BRMajorUpdateInstaller
{
public:
    static const QString NewVersionName;    // "Dupliqa 2.app"
    static const QString NewVersionProgram; // "AppRun"

    explicit BRMajorUpdateInstaller(const QString &applicationsFolder);

    QString applicationsFolder() const { return m_applications; }
    QString installedPath() const;
    QString programPath() const;

    // A fresh private folder to unpack into; empty when it cannot be made.
    QString prepareStaging();
    QString stagingPath() const { return m_staging ? m_staging->path() : QString(); }
    // Moves the unpacked new version into place and removes the staging folder either way. False,
    // with the reason, when the archive held no runnable new version, one is already installed, or
    // the move failed.
    bool install(QString *why);
    void dropStaging() { m_staging.reset(); }

private:
    QString m_applications;
    std::unique_ptr<QTemporaryDir> m_staging;
};
