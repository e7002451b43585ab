/*
 * Turns one entry of the user's folder lists into a value, and back into the dictionary kept in
 * the defaults. A new entry first has its path matched to the file system, while an entry read
 * from a dictionary is taken over unchanged, so loading and storing it again does not depend on
 * what is on disk.
 */
#include "selection/DQAutoselectListItem.h"

#include "platform/DQFileSystem.h"
#include "platform/DQPath.h"

const QString DQAutoselectListItem::kPathKey = QStringLiteral("Path");
const QString DQAutoselectListItem::kCategoryKey = QStringLiteral("Category");
const QString DQAutoselectListItem::kEnabledKey = QStringLiteral("Enabled");
const QString DQAutoselectListItem::kLinkedPathKey = QStringLiteral("LinkedPath");

namespace {

// The path with every symbolic link of its existing part resolved; the part that does not exist
// (a Mail Downloads folder that was never made, say) is kept as written.
QString resolvingSymlinks(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString standardized = DQPath::standardized(path);
    QString existing = standardized;
    QString missing;
    // Climbs towards the root until a parent resolves, collecting the dropped names. If
    // /home/u/link points to /data and holds no a/b, missing grows from b to a/b and the result is
    // /data/a/b.
    while (!existing.isEmpty()) {
        if (const std::optional<QString> resolved = DQFileSystem::resolvedPath(existing))
            return missing.isEmpty() ? *resolved : DQPath::appendingPathComponent(*resolved, missing);
        const QString parent = DQPath::deletingLastPathComponent(existing);
        // A path that is its own parent cannot be shortened further; without this test the loop
        // would not end.
        if (parent == existing)
            break;
        const QString name = DQPath::lastPathComponent(existing);
        missing = missing.isEmpty() ? name : DQPath::appendingPathComponent(name, missing);
        existing = parent;
    }
    return standardized;
}

} // namespace

DQAutoselectListItem::DQAutoselectListItem(const QString &path, int category)
    : m_enabled(true), m_category(category), m_path(resolvingSymlinks(path))
{}

DQAutoselectListItem::DQAutoselectListItem(const QVariantMap &dictionary)
    : m_enabled(dictionary.value(kEnabledKey).toBool())
    , m_category(dictionary.value(kCategoryKey).toInt())
    , m_path(dictionary.value(kPathKey).toString())
    , m_linkedPath(dictionary.value(kLinkedPathKey).toString())
{}

DQAutoselectListItem DQAutoselectListItem::autoselectItemWithPath(const QString &path, int category)
{
    return DQAutoselectListItem(path, category);
}

DQAutoselectListItem DQAutoselectListItem::autoselectItemWithDictionary(const QVariantMap &dictionary)
{
    return DQAutoselectListItem(dictionary);
}

QVariantMap DQAutoselectListItem::userDefaultValue() const
{
    QVariantMap value{
        {kPathKey, m_path},
        {kCategoryKey, qint64(m_category)},
        {kEnabledKey, m_enabled},
    };
    // Null, not empty, means no second path: an empty but non-null text is still stored.
    if (!m_linkedPath.isNull())
        value.insert(kLinkedPathKey, m_linkedPath);
    return value;
}
