/*
 * Builds a button title by filling a localized format with a category name, with a separate path
 * for the all-files name. Texts come through text(), so a lookup given at construction replaces
 * the bundled tables throughout.
 */
#include "results/MetaGroupNameToButtonTitle.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQStringFormat.h"

namespace {

const QString kDefaultTable = QStringLiteral("Localizable");

} // namespace

MetaGroupNameToButtonTitle::MetaGroupNameToButtonTitle(Lookup lookup) : m_lookup(std::move(lookup)) {}

QVariant MetaGroupNameToButtonTitle::transformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return QVariant();
    const QString name = value.toString();
    const QString format = text(QStringLiteral("StringValue_AutoSelectMetaGroup"), kDefaultTable);
    // The comparison is with localized text, so the name must come from the same localization as
    // the lookup; otherwise all-files is formatted like an ordinary category.
    if (name != text(QStringLiteral("MetaGroupName_AllFiles"), kDefaultTable))
        return DQStringFormat::format(format, {name});
    if (text(QStringLiteral("AutoselectButton_ShowFullTitleOnAllFiles"), QStringLiteral("LocalizedPrefs")) ==
        QLatin1String("YES"))
        return text(QStringLiteral("StringValue_AutoSelectMetaGroupFull"), kDefaultTable);
    return DQStringFormat::format(format, {QString()});
}

QString MetaGroupNameToButtonTitle::text(const QString &key, const QString &table) const
{
    return m_lookup ? m_lookup(key, table) : DQLocalizedStrings::localizedString(key, table);
}
