#pragma once

// Private XDG data and configuration folders for one test: $XDG_DATA_DIRS and $XDG_CONFIG_DIRS
// point into a temporary folder (and one that offers the system's MIME type database), $XDG_DATA_HOME and
// $XDG_CONFIG_HOME (private already, set by the test main) are emptied of what the test wrote, and every variable is
// put back afterwards. Header-only, so the test programs of several layers can share it.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace dqtest {

class FakeXdgFolders
{
public:
    FakeXdgFolders()
    {
        for (const char *name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"})
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv("XDG_DATA_DIRS",
                (m_system.filePath(QStringLiteral("data")) + QLatin1Char(':') + typeDatabaseFolder()).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_system.filePath(QStringLiteral("config")).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        m_userData = qEnvironmentVariable("XDG_DATA_HOME");
        m_userConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    }

    ~FakeXdgFolders()
    {
        QDir(m_userData + QStringLiteral("/applications")).removeRecursively();
        QFile::remove(m_userConfig + QStringLiteral("/mimeapps.list"));
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    FakeXdgFolders(const FakeXdgFolders &) = delete;
    FakeXdgFolders &operator=(const FakeXdgFolders &) = delete;

    // Folders the writers below put their files in.
    QString userApplications() const { return m_userData + QStringLiteral("/applications"); }
    QString systemApplications() const { return m_system.filePath(QStringLiteral("data/applications")); }
    QString userConfig() const { return m_userConfig; }
    QString systemConfig() const { return m_system.filePath(QStringLiteral("config")); }

    // An application entry of that file name (relative, may hold a subfolder) in the folder, whose
    // command is "run-<name> %f".
    static QString writeApplication(const QString &folder, const QString &relative, const QString &name,
                                    const QString &mimeTypes, const QByteArray &extra = {})
    {
        return write(folder, relative,
                     "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=run-" + name.toUtf8() +
                         " %f\nMimeType=" + mimeTypes.toUtf8() + "\n" + extra);
    }

    static QString write(const QString &folder, const QString &relative, const QByteArray &content)
    {
        const QString path = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        file.write(content);
        return path;
    }

private:
    // The type database lives in the data folders too. The fake folders keep the system's through a
    // folder of its own that stays for the whole test program, since the database reader keeps the
    // folders it found for a while.
    static QString typeDatabaseFolder()
    {
        static TempTree folder;
        static const bool linked = [] {
            const QString database = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                            QStandardPaths::LocateDirectory);
            return !database.isEmpty() && QFile::link(database, folder.filePath(QStringLiteral("mime")));
        }();
        Q_UNUSED(linked);
        return folder.path();
    }

    TempTree m_system;
    QString m_userData;
    QString m_userConfig;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace dqtest
