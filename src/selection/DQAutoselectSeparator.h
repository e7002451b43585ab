#pragma once

#include "selection/DQAutoselectLists.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DQFile;
class DQUserDefaults;

// Sorts the members of one duplicate group by the user's lists: those inside an always-select
// folder, and those inside a never-select folder or a cloud-synchronised one. The more specific
// folder decides; a tie goes to never-select. The lists are read once, when the separator is made.
//
// Made, used and dropped by one auto-selection operation on its thread.
class DQAutoselectSeparator
{
public:
    using Files = std::vector<std::shared_ptr<DQFile>>;

    // Reads the lists (a new store, which applies the first-run entries) and sorts the members.
    explicit DQAutoselectSeparator(const Files &items);
    DQAutoselectSeparator(const Files &items, DQUserDefaults &defaults);

    // Fills blackList and whiteList with the paths (and linked paths) of the enabled entries.
    void reloadDefaults();
    // The length of the longest listed folder that holds the path, on whole components; no value
    // when none does. An empty entry holds nothing; trailing slashes don't count as length.
    static std::optional<qsizetype> getMaxRangeWithStingsArray(const QStringList &paths, const QString &forString);
    void reseparateItems();
    // The members inside a cloud-synchronised folder (Dropbox, Google, Yandex.Disk and the like).
    static Files insideNetworkDrives(const Files &items);

    const Files &itemsToCheck() const { return m_itemsToCheck; }
    void setItemsToCheck(const Files &items) { m_itemsToCheck = items; }
    DQAutoselectLists &autoselectList() { return m_autoselectList; }
    const Files &alwaysSelect() const { return m_alwaysSelect; }
    void setAlwaysSelect(const Files &files) { m_alwaysSelect = files; }
    const Files &neverSelect() const { return m_neverSelect; }
    void setNeverSelect(const Files &files) { m_neverSelect = files; }
    const QStringList &blackList() const { return m_blackList; }
    void setBlackList(const QStringList &paths) { m_blackList = paths; }
    const QStringList &whiteList() const { return m_whiteList; }
    void setWhiteList(const QStringList &paths) { m_whiteList = paths; }

private:
    Files m_itemsToCheck;
    DQAutoselectLists m_autoselectList;
    Files m_alwaysSelect;
    Files m_neverSelect;
    QStringList m_blackList;
    QStringList m_whiteList;
};
