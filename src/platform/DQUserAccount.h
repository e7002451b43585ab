#pragma once

#include <QString>

// The account the program runs as, read from the user database rather than the
// environment: a confined or sudo-started process may carry a $HOME that is not the
// person's home, and every folder we scan or exclude must be the real one.
class DQUserAccount
{
public:
    // The home folder recorded for getuid() in the user database, looked up once per
    // process; $HOME when the lookup fails. Never ends with a slash (except "/").
    static QString realHomeDirectory();

    // The process's own home ($HOME); the real home when $HOME is unset.
    static QString processHomeDirectory();

    // The short login name from the same user-database entry ($LOGNAME or $USER when the lookup fails).
    static QString loginName();

    // The home folder of the named user from the user database; empty for an unknown user.
    static QString homeDirectoryOfUser(const QString &login);

    // Makes realHomeDirectory() answer the given folder; an empty text restores the real one.
    static void setRealHomeDirectoryForTesting(const QString &path);
};
