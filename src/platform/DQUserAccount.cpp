/*
 * Answers who the program runs as and where home folders are, mainly from the user database.
 * account() runs lookUpAccount() once and keeps the result for the life of the process, so later
 * changes to the database go unseen there, while homeDirectoryOfUser() asks afresh on each call.
 * Both go through withPasswordEntry(), and homeOf() turns the entry into a path. A mutex-guarded
 * override comes before the recorded home in realHomeDirectory(), and so also in
 * processHomeDirectory() when $HOME gives nothing.
 */
#include "platform/DQUserAccount.h"

#include "platform/DQPath.h"

#include <cerrno>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

struct AccountEntry
{
    QString home;
    QString login;
};

QString withoutTrailingSlash(QString path)
{
    // "/home/a//" becomes "/home/a", while "/" keeps its one character.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Runs one reentrant user-database lookup (getpwuid_r / getpwnam_r) and hands the entry, or
// nullptr when there is none, to the reader while the entry's buffer is still alive.
template<typename Lookup, typename Reader>
void withPasswordEntry(Lookup lookup, Reader reader)
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : size_t(16384));
    passwd record{};
    passwd *result = nullptr;
    int error = 0;
    // Large directory services can exceed the suggested size; grow until the entry fits.
    while ((error = lookup(&record, buffer.data(), buffer.size(), &result)) == ERANGE &&
           buffer.size() < (size_t(1) << 20))
        buffer.resize(buffer.size() * 2);
    // The reader runs on failure too, and must copy what it needs: the entry's strings point into
    // buffer, which dies on return.
    reader(error == 0 ? result : nullptr);
}

QString homeOf(const passwd *entry)
{
    // A relative folder counts as none, which sends lookUpAccount() on to $HOME.
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/')
        return {};
    return withoutTrailingSlash(DQPath::fromNative(QByteArray(entry->pw_dir)));
}

AccountEntry lookUpAccount()
{
    AccountEntry entry;
    withPasswordEntry([](passwd *record, char *buffer, size_t size,
                         passwd **result) { return getpwuid_r(getuid(), record, buffer, size, result); },
                      [&entry](const passwd *found) {
                          entry.home = homeOf(found);
                          if (found && found->pw_name)
                              entry.login = QString::fromLocal8Bit(found->pw_name);
                      });
    // Home and login fall back separately, so an entry without a usable home still supplies its
    // login.
    if (entry.home.isEmpty())
        entry.home = withoutTrailingSlash(DQPath::fromNative(qgetenv("HOME")));
    if (entry.login.isEmpty())
        entry.login = qEnvironmentVariable("LOGNAME", qEnvironmentVariable("USER"));
    return entry;
}

const AccountEntry &account()
{
    // A function-local static is initialized once even when threads race for it.
    static const AccountEntry entry = lookUpAccount();
    return entry;
}

std::mutex &overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &homeOverride()
{
    static QString path;
    return path;
}

} // namespace

QString DQUserAccount::realHomeDirectory()
{
    {
        // The lock is held until the override is copied out, since a setter on another thread may
        // replace the string.
        std::lock_guard lock(overrideMutex());
        if (!homeOverride().isEmpty())
            return homeOverride();
    }
    return account().home;
}

QString DQUserAccount::processHomeDirectory()
{
    const QString home = withoutTrailingSlash(DQPath::fromNative(qgetenv("HOME")));
    return home.isEmpty() ? realHomeDirectory() : home;
}

QString DQUserAccount::loginName()
{
    return account().login;
}

QString DQUserAccount::homeDirectoryOfUser(const QString &login)
{
    if (login.isEmpty())
        return {};
    const QByteArray name = login.toLocal8Bit();
    QString home;
    withPasswordEntry([&name](passwd *record, char *buffer, size_t size,
                              passwd **result) { return getpwnam_r(name.constData(), record, buffer, size, result); },
                      [&home](const passwd *found) { home = homeOf(found); });
    return home;
}

void DQUserAccount::setRealHomeDirectoryForTesting(const QString &path)
{
    std::lock_guard lock(overrideMutex());
    homeOverride() = withoutTrailingSlash(path);
}
