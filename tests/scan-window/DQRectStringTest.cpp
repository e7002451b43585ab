#include "scan-window/DQRectString.h"

#include <gtest/gtest.h>

TEST(RectString, rectanglesRoundTripInTheStoredForm)
{
    EXPECT_EQ(DQRectString::toString(QRectF(10, 20, 300, 200)), QStringLiteral("{{10, 20}, {300, 200}}"));
    EXPECT_EQ(DQRectString::toString(QRectF(-4.5, 0, 0, 0)), QStringLiteral("{{-4.5, 0}, {0, 0}}"));
    for (const QRectF rect : {QRectF(0, 0, 1100, 600), QRectF(-320, 41.25, 0, 0), QRectF(3000, 2000, 1, 2)})
        EXPECT_EQ(DQRectString::fromString(DQRectString::toString(rect)), rect);
}

TEST(RectString, textThatDoesNotParseReadsAsZeros)
{
    EXPECT_EQ(DQRectString::fromString(QString()), QRectF(0, 0, 0, 0));
    EXPECT_EQ(DQRectString::fromString(QStringLiteral("nonsense")), QRectF(0, 0, 0, 0));
    EXPECT_EQ(DQRectString::fromString(QStringLiteral("{{12, 34}")), QRectF(12, 34, 0, 0));
    EXPECT_EQ(DQRectString::fromString(QStringLiteral("{{1e2, +5}, {.5, 7.}}")), QRectF(100, 5, 0.5, 7));
}

TEST(DQRectString, strictReadingRefusesDamagedGeometry)
{
    EXPECT_EQ(DQRectString::parse(QStringLiteral("{{10, 20}, {300, 200}}")), QRectF(10, 20, 300, 200));
    EXPECT_EQ(DQRectString::parse(QStringLiteral("{{-5.5, 1e2}, {0, 0}}")), QRectF(-5.5, 100, 0, 0));
    for (const char *bad : {"", "nonsense", "{{12, 34}", "{{1e999, 0}, {0, 0}}", "{{nan, 0}, {0, 0}}",
                            "{{5e6, 0}, {0, 0}}", "{{1, 2}, {3}}", "{{1, 2}, {3, 4}} tail"})
        EXPECT_FALSE(DQRectString::parse(QString::fromUtf8(bad)).has_value()) << bad;
    // The lenient reading never hands out a non-finite number either.
    EXPECT_EQ(DQRectString::fromString(QStringLiteral("{{1e999, 2}, {3, 4}}")), QRectF(0, 2, 3, 4));
}
