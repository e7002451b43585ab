#include "platform/DQPath.h"

#include "platform/DQUserAccount.h"

namespace {

const QChar slash = QLatin1Char('/');

// Drops trailing slashes, keeping a lone "/" for a path made of slashes only.
QString withoutTrailingSlashes(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == slash)
        --end;
    return path.left(end);
}

QString collapsedSlashes(const QString &path)
{
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        if (c == slash && result.endsWith(slash))
            continue;
        result.append(c);
    }
    return withoutTrailingSlashes(result);
}

} // namespace

QString DQPath::lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(slash) + 1);
}

QString DQPath::deletingLastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype cut = trimmed.lastIndexOf(slash);
    if (cut < 0)
        return {};
    if (cut == 0)
        return QStringLiteral("/");
    return withoutTrailingSlashes(trimmed.left(cut));
}

QString DQPath::pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // The part before the extension needs a character of its own: ".bashrc" and "..x" are
    // hidden names, not extensions.
    bool stemHasName = false;
    for (qsizetype i = 0; i < dot && !stemHasName; ++i)
        stemHasName = name.at(i) != QLatin1Char('.');
    return stemHasName ? name.mid(dot + 1) : QString();
}

QString DQPath::deletingPathExtension(const QString &path)
{
    QString trimmed = withoutTrailingSlashes(path);
    const QString extension = pathExtension(trimmed);
    if (!extension.isEmpty())
        trimmed.chop(extension.size() + 1);
    return trimmed;
}

QString DQPath::appendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return collapsedSlashes(component);
    return collapsedSlashes(path + slash + component);
}

QString DQPath::appendingPathExtension(const QString &path, const QString &extension)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed.isEmpty() || trimmed == QLatin1String("/") || extension.isEmpty() || extension.contains(slash))
        return path;
    return trimmed + QLatin1Char('.') + extension;
}

QStringList DQPath::pathComponents(const QString &path)
{
    QStringList components;
    if (path.startsWith(slash))
        components << QStringLiteral("/");
    components << path.split(slash, Qt::SkipEmptyParts);
    return components;
}

bool DQPath::isSubpath(const QString &path, const QString &parent)
{
    const QString child = withoutTrailingSlashes(path);
    const QString folder = withoutTrailingSlashes(parent);
    if (child.isEmpty() || folder.isEmpty())
        return false;
    if (child == folder)
        return true;
    if (folder == QLatin1String("/"))
        return child.startsWith(slash);
    // The boundary must follow the parent directly: a later occurrence of the parent's text
    // ("/x/a/b", "/a/bc/a/b") never makes a path part of it.
    return child.size() > folder.size() && child.startsWith(folder) && child.at(folder.size()) == slash;
}

QString DQPath::expandingTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype cut = path.indexOf(slash);
    const QString user = path.mid(1, cut < 0 ? -1 : cut - 1);
    const QString rest = cut < 0 ? QString() : path.mid(cut);
    const QString home = user.isEmpty() ? DQUserAccount::realHomeDirectory() : DQUserAccount::homeDirectoryOfUser(user);
    if (home.isEmpty())
        return path;
    return appendingPathComponent(home, rest);
}

QString DQPath::standardized(const QString &path)
{
    if (path.isEmpty())
        return {};
    // QDir::cleanPath keeps "/.." as it is; above the root there is only the root.
    const bool absolute = path.startsWith(slash);
    QStringList kept;
    for (const QString &component : path.split(slash, Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.constLast() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept << component;
            continue;
        }
        kept << component;
    }
    const QString joined = kept.join(slash);
    if (absolute)
        return slash + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}
