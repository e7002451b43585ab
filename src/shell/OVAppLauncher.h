#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Starts another application by its identifier, the way the results browser and the collector start
// the photo and music applications. An identifier names the application's desktop entry (see
// DQApplications); its "Exec" line is split into a program and its arguments as the desktop entry
// rules say and started directly, never through a shell.
//
// Keeps no state; callable from any thread (the collector asks from its removal work).
class OVAppLauncher
{
public:
    static OVAppLauncher &sharedInstance();

    OVAppLauncher(const OVAppLauncher &) = delete;
    OVAppLauncher &operator=(const OVAppLauncher &) = delete;

    // Finds the application and asks for it to be started; answers whether it could be. Despite the
    // name it does not wait for the application to finish starting. `inBackground` asks for a start
    // without activation; on this desktop a started application decides that itself.
    bool launchAndWaitAppWithBundle(const QString &bundleIdentifier, bool inBackground);

    // The program and arguments of a desktop entry's "Exec" value (as stored in the file, escapes
    // and all), with no files to open: file field codes vanish, %i becomes "--icon <icon>" when
    // there is an icon, %c the name, %k the entry's path, %% a percent sign. No value for an
    // unterminated quote or an empty command.
    static std::optional<QStringList> execArguments(const QString &execValue, const QString &name = QString(),
                                                    const QString &icon = QString(),
                                                    const QString &entryPath = QString());

    // The value of `key` in the "[Desktop Entry]" group of the file (untranslated, still escaped);
    // a null string when it is missing or the file cannot be read.
    static QString desktopEntryValue(const QString &entryPath, const QString &key);

private:
    OVAppLauncher() = default;
};
