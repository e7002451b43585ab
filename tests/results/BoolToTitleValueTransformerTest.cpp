/*
 * Checks which of two localized titles a transformer returns for values of many types.
 */
#include "results/BoolToTitleValueTransformer.h"

#include "platform/DQLocalizedStrings.h"

#include <QVariantList>

#include <gtest/gtest.h>

TEST(BoolToTitleValueTransformer, aSetNumericFlagReadsAddedAndAnythingElseAddToCollector)
{
    const QString added = DQLocalizedStrings::localizedString(QStringLiteral("StringValue_Added"));
    const QString addToCollector = DQLocalizedStrings::localizedString(QStringLiteral("StringValue_AddToCollector"));
    // A lookup that returns its own key has found no text. Without this check the comparisons
    // below could pass on bare keys.
    ASSERT_NE(added, QStringLiteral("StringValue_Added")) << "no text in the table";
    ASSERT_NE(addToCollector, QStringLiteral("StringValue_AddToCollector")) << "no text in the table";

    // The type counts as well as the content. Numbers are set when not zero, so 0.5 must not be
    // cut to 0, and 1 << 40, whose low 32 bits are zero, must not be narrowed. Text and lists are
    // unset even when they hold a 1.
    const struct
    {
        const char *what;
        QVariant value;
        bool marked;
    } cases[] = {
        {"true", QVariant(true), true},
        {"one", QVariant(1), true},
        {"a large unsigned number", QVariant(quint64(1) << 40), true},
        {"a fraction", QVariant(0.5), true},
        {"-1", QVariant(-1), true},
        {"false", QVariant(false), false},
        {"zero", QVariant(0), false},
        {"no value", QVariant(), false},
        {"the text YES", QVariant(QStringLiteral("YES")), false},
        {"the text 1", QVariant(QStringLiteral("1")), false},
        {"a list", QVariant(QVariantList{1}), false},
    };
    const BoolToTitleValueTransformer transformer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant title = transformer.transformedValue(c.value);
        EXPECT_EQ(title.typeId(), QMetaType::QString);
        EXPECT_EQ(title.toString(), c.marked ? added : addToCollector);
    }
}
