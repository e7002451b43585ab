/*
 * Checks that a transformer turns a false, zero or missing flag into an icon that draws something
 * and a set flag into a null icon, by rendering the icon and searching for a pixel that is not
 * fully transparent.
 */
#include "results/BoolToAutoselctImageTransformer.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

bool hasVisiblePixels(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

} // namespace

TEST(BoolToAutoselctImageTransformer, anUnsetFlagShowsTheAutoCollectIconAndASetOneAnEmptyImage)
{
    const struct
    {
        const char *what;
        QVariant value;
        bool set;
    } cases[] = {
        {"false", QVariant(false), false}, {"zero", QVariant(0), false}, {"no value", QVariant(), false},
        {"true", QVariant(true), true},    {"one", QVariant(1), true},
    };
    const BoolToAutoselctImageTransformer transformer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant image = transformer.transformedValue(c.value);
        ASSERT_EQ(image.typeId(), QMetaType::QIcon) << "an image even when it is empty";
        const QIcon icon = image.value<QIcon>();
        // A null icon has nothing to draw, so the checks of size and pixels apply only to unset
        // flags.
        if (c.set) {
            EXPECT_TRUE(icon.isNull());
            continue;
        }
        EXPECT_FALSE(icon.isNull());
        // The pixmap must fill its device size, 16 x 16 at ratio 1 and 32 x 32 at ratio 2.
        for (qreal ratio : {1.0, 2.0}) {
            const QImage drawn = icon.pixmap(QSize(16, 16), ratio).toImage();
            EXPECT_EQ(drawn.size(), QSize(16, 16) * ratio);
            EXPECT_TRUE(hasVisiblePixels(drawn));
        }
    }
}
