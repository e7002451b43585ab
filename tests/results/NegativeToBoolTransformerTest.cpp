/*
 * Checks which values count as negative. A number does when its whole part is below zero, so -1.5
 * does and -0.5 does not; anything else gives false.
 */
#include "results/NegativeToBoolTransformer.h"

#include <gtest/gtest.h>
#include <limits>

TEST(NegativeToBoolTransformer, onlyANumberWhoseWholePartIsBelowZeroGivesTrue)
{
    // The largest quint64 would become -1 if it were read as a signed number, and QVariant could
    // convert the text -1 to a negative one; both must still give false.
    const struct
    {
        const char *what;
        QVariant value;
        bool negative;
    } cases[] = {
        {"-1", QVariant(-1), true},
        {"0", QVariant(0), false},
        {"5", QVariant(5), false},
        {"the smallest 64-bit number", QVariant(std::numeric_limits<qint64>::min()), true},
        {"-1.5", QVariant(-1.5), true},
        {"-0.5, whose whole part is 0", QVariant(-0.5), false},
        {"a float -2", QVariant(-2.0f), true},
        {"not a number", QVariant(std::numeric_limits<double>::quiet_NaN()), false},
        {"the largest unsigned 64-bit number", QVariant(std::numeric_limits<quint64>::max()), false},
        {"true", QVariant(true), false},
        {"the text -1", QVariant(QStringLiteral("-1")), false},
        {"a word", QVariant(QStringLiteral("minus")), false},
        {"no value", QVariant(), false},
    };
    const NegativeToBoolTransformer transformer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant flag = transformer.transformedValue(c.value);
        // An invalid QVariant also gives false from toBool(), so the type is what tells a real
        // false from no value.
        EXPECT_EQ(flag.metaType(), NegativeToBoolTransformer::transformedValueClass());
        EXPECT_EQ(flag.toBool(), c.negative);
    }
}
