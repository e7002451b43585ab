/*
 * Checks how a category name becomes the title of its auto-select button. The first test hands the
 * transformer a lookup of its own, so the setting that picks the full title for all files can be
 * varied; the second uses the default lookup and compares with the bundled texts. Input that is
 * not text must give an invalid QVariant.
 */
#include "results/MetaGroupNameToButtonTitle.h"

#include "platform/DQLocalizedStrings.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// A localization of our own: the texts of one language, keyed by table and key.
MetaGroupNameToButtonTitle::Lookup localization(const QString &showFullTitle)
{
    const QHash<QString, QString> texts = {
        {QStringLiteral("Localizable/MetaGroupName_AllFiles"), QStringLiteral("Alle Dateien")},
        {QStringLiteral("Localizable/StringValue_AutoSelectMetaGroup"), QStringLiteral("%@ automatisch wählen")},
        {QStringLiteral("Localizable/StringValue_AutoSelectMetaGroupFull"), QStringLiteral("Alles automatisch wählen")},
        {QStringLiteral("LocalizedPrefs/AutoselectButton_ShowFullTitleOnAllFiles"), showFullTitle},
    };
    // The map is captured by value because the lookup outlives this function. A text that is not
    // in the map comes back as its bare key, without the table.
    return
        [texts](const QString &key, const QString &table) { return texts.value(table + QLatin1Char('/') + key, key); };
}

} // namespace

TEST(MetaGroupNameToButtonTitle, allFilesGetsTheFullTitleOnlyWhereTheLocalizationSaysYes)
{
    // Only the exact text YES picks the full title; lower case and an empty setting count as no.
    // In those cases the %@ is filled with nothing for all files, which is why the expected title
    // starts with a space.
    const struct
    {
        const char *setting;
        const char *title;
    } cases[] = {
        {"YES", "Alles automatisch wählen"},
        {"NO", " automatisch wählen"},
        {"yes", " automatisch wählen"},
        {"", " automatisch wählen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        const MetaGroupNameToButtonTitle transformer(localization(QString::fromUtf8(c.setting)));
        EXPECT_EQ(transformer.transformedValue(QStringLiteral("Alle Dateien")).toString(), QString::fromUtf8(c.title));
        // Other categories always take the format, whatever the setting.
        EXPECT_EQ(transformer.transformedValue(QStringLiteral("Bilder")).toString(),
                  QStringLiteral("Bilder automatisch wählen"));
    }
}

TEST(MetaGroupNameToButtonTitle, bundledTextsNameTheCategoryAndAnythingButTextGivesNoTitle)
{
    const MetaGroupNameToButtonTitle transformer;
    const QString pictures = DQLocalizedStrings::localizedString(QStringLiteral("MetaGroupName_Pictures"));
    const QString allFiles = DQLocalizedStrings::localizedString(QStringLiteral("MetaGroupName_AllFiles"));

    EXPECT_EQ(transformer.transformedValue(pictures).toString(),
              DQLocalizedStrings::format(QStringLiteral("StringValue_AutoSelectMetaGroup"),
                                         QStringLiteral("Localizable"), pictures));
    EXPECT_TRUE(transformer.transformedValue(pictures).toString().contains(pictures));
    // Our English table chooses the full title for all files.
    EXPECT_EQ(transformer.transformedValue(allFiles).toString(),
              DQLocalizedStrings::localizedString(QStringLiteral("StringValue_AutoSelectMetaGroupFull")));
    // The comparison above would also hold if both sides gave back the key, so the key itself is
    // ruled out as a title.
    EXPECT_NE(transformer.transformedValue(allFiles).toString(), QStringLiteral("StringValue_AutoSelectMetaGroupFull"));

    // A name holding a directive is copied as it is.
    EXPECT_TRUE(
        transformer.transformedValue(QStringLiteral("100%@ Mine")).toString().contains(QStringLiteral("100%@ Mine")));

    // QVariant could convert the number and the byte array to a QString, so these cases hold only
    // if the type itself is checked.
    for (const QVariant &notText : {QVariant(3), QVariant(), QVariant(QByteArray("Pictures"))}) {
        SCOPED_TRACE(notText.typeName() ? notText.typeName() : "no value");
        EXPECT_FALSE(transformer.transformedValue(notText).isValid());
    }
}
