#pragma once

#include "selection/DQAutoselectCategory.h"

#include <QString>
#include <QVariantMap>

// One entry of the always-select and never-select lists, as a value. Its stored form is the
// dictionary {"Path", "Category", "Enabled", "LinkedPath"} of "AutoselectList".
class DQAutoselectListItem
{
public:
    static const QString kPathKey;       // "Path"
    static const QString kCategoryKey;   // "Category"
    static const QString kEnabledKey;    // "Enabled"
    static const QString kLinkedPathKey; // "LinkedPath"

    // An empty entry: no path, always-select, disabled.
    DQAutoselectListItem() = default;
    // A new, enabled entry without linked path. Symbolic links in the path are resolved as far as
    // the path exists, so the entry names the folder the walk will report.
    DQAutoselectListItem(const QString &path, int category);
    // A stored entry, taken as it stands (its path is not resolved again). A missing key reads as
    // no path, category 0, disabled.
    explicit DQAutoselectListItem(const QVariantMap &dictionary);

    static DQAutoselectListItem autoselectItemWithPath(const QString &path, int category);
    static DQAutoselectListItem autoselectItemWithDictionary(const QVariantMap &dictionary);

    // The stored form; "LinkedPath" only when the entry has one.
    QVariantMap userDefaultValue() const;

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // A null text when the entry has no second path.
    QString linkedPath() const { return m_linkedPath; }
    void setLinkedPath(const QString &linkedPath) { m_linkedPath = linkedPath; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int category() const { return m_category; }
    void setCategory(int category) { m_category = category; }

    bool operator==(const DQAutoselectListItem &other) const = default;

private:
    bool m_enabled = false;
    int m_category = DQAutoselectCategoryAlways;
    QString m_path;
    QString m_linkedPath;
};
