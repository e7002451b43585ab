/*
 * Splits a group of files into those preferred for removal and those to keep, by comparing each
 * path with the folders the user listed. Construction does the whole job: it loads the enabled
 * entries into two path lists, then weighs the longest matching folder of one list against that of
 * the other. Files that neither list covers are tested for cloud folder names, and those without a
 * match end up in neither result. Later changes to the items or the stored lists count only once
 * reseparateItems runs again.
 */
#include "selection/DQAutoselectSeparator.h"

#include "engine/DQFile.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQUserDefaults.h"
#include "selection/DQCompiledPattern.h"

#include <QVariantMap>

#include <atomic>

namespace {

const DQCompiledPattern &cloudFolderPattern()
{
    // The slashes tie most names to whole components: /home/u/Dropbox/a.txt matches,
    // /home/u/Dropbox old/a.txt does not.
    static const DQCompiledPattern pattern(
        QStringLiteral("/Dropbox/|/SkyDrive/|/SparkleShare/|/Google.+/|/.+Google/|/Yandex\\.Disk/|/Cloud Drive/"));
    return pattern;
}

bool isInsideCloudFolder(const QString &path)
{
    bool timedOut = false;
    const bool found = cloudFolderPattern().findFirst(path, &timedOut).has_value();
    if (timedOut) {
        // The ".+" alternatives backtrack over very deep paths. Undecided counts as synchronised:
        // the copy is then left for the user to mark instead of being marked by the rules.
        static std::atomic<bool> logged{false};
        // The exchange hands false to one caller only, so threads timing out together still log
        // one message.
        if (!logged.exchange(true))
            DQLog::format(QStringLiteral("The cloud folder test took too long on %@; it is taken as synchronised "
                                         "(further time-outs are not logged)"),
                          path);
        return true;
    }
    return found;
}

qsizetype lengthWithoutTrailingSlashes(const QString &path)
{
    qsizetype length = path.size();
    // Stops at one character so that the root keeps length 1; with 0 it could not beat the 0 that
    // stands for no match in reseparateItems.
    while (length > 1 && path.at(length - 1) == QLatin1Char('/'))
        --length;
    return length;
}

} // namespace

DQAutoselectSeparator::DQAutoselectSeparator(const Files &items)
    : DQAutoselectSeparator(items, DQUserDefaults::standard())
{}

DQAutoselectSeparator::DQAutoselectSeparator(const Files &items, DQUserDefaults &defaults)
    : m_itemsToCheck(items), m_autoselectList(defaults)
{
    // The store member is complete by now, so any first-run entries it wrote already count in this
    // pass.
    reseparateItems();
}

void DQAutoselectSeparator::reloadDefaults()
{
    m_blackList.clear();
    m_whiteList.clear();
    const QVariantList entries = m_autoselectList.list().value_or(QVariantList());
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const DQAutoselectListItem item(entry.toMap());
        if (!item.enabled())
            continue;
        // Any category other than never-select, even an unknown number, lands in the white list.
        QStringList &paths = item.category() == DQAutoselectCategoryNever ? m_blackList : m_whiteList;
        paths.append(item.path());
        if (!item.linkedPath().isNull())
            paths.append(item.linkedPath());
    }
}

std::optional<qsizetype> DQAutoselectSeparator::getMaxRangeWithStingsArray(const QStringList &paths,
                                                                           const QString &forString)
{
    // Whole components: "/home/u/Downloads" holds "/home/u/Downloads/x", not "/home/u/Downloads old".
    std::optional<qsizetype> longest;
    for (const QString &folder : paths) {
        if (folder.isEmpty() || !DQPath::isSubpath(forString, folder))
            continue;
        const qsizetype length = lengthWithoutTrailingSlashes(folder);
        if (!longest || length > *longest)
            longest = length;
    }
    return longest;
}

void DQAutoselectSeparator::reseparateItems()
{
    reloadDefaults();
    m_alwaysSelect.clear();
    m_neverSelect.clear();

    Files unlisted;
    for (const std::shared_ptr<DQFile> &item : m_itemsToCheck) {
        if (!item)
            continue;
        const QString path = item->path();
        // With /home/u never-select and /home/u/Downloads always-select, /home/u/Downloads/x
        // measures 7 against 17 and goes to always-select.
        const std::optional<qsizetype> never = getMaxRangeWithStingsArray(m_blackList, path);
        const std::optional<qsizetype> always = getMaxRangeWithStingsArray(m_whiteList, path);
        if (!never && !always) {
            unlisted.push_back(item);
            continue;
        }
        // The more specific folder wins; on a tie the copy is kept.
        if (always.value_or(0) > never.value_or(0))
            m_alwaysSelect.push_back(item);
        else
            m_neverSelect.push_back(item);
    }

    // Only unlisted files get here, so an always-select folder inside a cloud folder keeps its
    // effect.
    for (const std::shared_ptr<DQFile> &item : insideNetworkDrives(unlisted))
        m_neverSelect.push_back(item);
}

DQAutoselectSeparator::Files DQAutoselectSeparator::insideNetworkDrives(const Files &items)
{
    Files inside;
    for (const std::shared_ptr<DQFile> &item : items) {
        if (item && isInsideCloudFolder(item->path()))
            inside.push_back(item);
    }
    return inside;
}
