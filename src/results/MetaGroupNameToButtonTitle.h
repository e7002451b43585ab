#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// The auto-select button's title from the selected category's localized name: "Auto-select
// Pictures" and so on. For the all-files category a localization chooses, through
// "AutoselectButton_ShowFullTitleOnAllFiles" in its "LocalizedPrefs" table, between a full title
// of its own and the format filled with nothing. One way only; holds nothing but its lookup.
class MetaGroupNameToButtonTitle
{
public:
    // The localized text of a key in a table; missing texts answer the key.
    using Lookup = std::function<QString(const QString &key, const QString &table)>;

    // Texts from the bundled tables, or from `lookup` (for trying other localizations).
    explicit MetaGroupNameToButtonTitle(Lookup lookup = {});

    static constexpr bool allowsReverseTransformation() { return false; }

    // A string for a string; no value for anything else.
    QVariant transformedValue(const QVariant &value) const;

private:
    QString text(const QString &key, const QString &table) const;

    Lookup m_lookup;
};
