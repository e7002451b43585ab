/*
 * Checks which shadow a label's cell derives from its tag, then renders the label to see that text
 * and shadow both reach the pixels. The render checks compare bounding boxes of visible ink, not
 * exact images, so they don't depend on the font's shapes.
 */
#include "shell/kit/WhiteTextFieldCell.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(WhiteTextFieldCell, theShadowFollowsTheTag)
{
    struct Case
    {
        int tag;
        QPointF offset;
        qreal blur;
        QColor colour;
    };
    const QColor light = QColor::fromRgbF(1, 1, 1, 0.7f);
    const QColor dark = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.85f);
    // 5 and -1 stand for tags without a case of their own: they get the dark colour with no
    // offset.
    const Case cases[] = {
        {0, QPointF(0, 0), 1, light}, {111, QPointF(0, 1), 1, light}, {2, QPointF(0, 1), 2, dark},
        {5, QPointF(0, 0), 1, dark},  {-1, QPointF(0, 0), 1, dark},
    };
    for (const Case &c : cases) {
        const DQDrawing::Shadow shadow = WhiteTextFieldCell::shadowForTag(c.tag);
        EXPECT_EQ(shadow.offset, c.offset) << c.tag;
        EXPECT_EQ(shadow.blurRadius, c.blur) << c.tag;
        EXPECT_EQ(shadow.color, c.colour) << c.tag;
    }
}

// Columns and rows holding any visible pixel.
QRect inkBox(const QImage &image)
{
    QRect box;
    // The alpha limit of 20 leaves out the faintest edge pixels. An image without ink gives an
    // empty box.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 20)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(WhiteTextFieldCell, drawsTheLabelsTextOverItsShadowWhereTheLabelAlignsIt)
{
    QLabel label(QStringLiteral("Duplicates"));
    label.resize(160, 30);
    QFont font = label.font();
    font.setPixelSize(16);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
    const QImage bare = kittest::render(&label, 1);
    // The cell is made on an empty label and the text set afterwards, so it has to pick up the
    // later text.
    label.setText(QString());
    auto *cell = new WhiteTextFieldCell(&label);
    label.setText(QStringLiteral("Duplicates"));
    cell->setTag(2);
    const QImage shadowed = kittest::render(&label, 1);
    const QRect text = inkBox(bare);
    const QRect withShadow = inkBox(shadowed);
    ASSERT_FALSE(text.isEmpty());
    // Tag 2 moves the shadow down by 1 with a blur of 2, so ink must reach below the bare text.
    EXPECT_GT(withShadow.bottom(), text.bottom());
    EXPECT_EQ(shadowed.pixelColor(text.center()).alpha() > 0, true);

    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QRect right = inkBox(kittest::render(&label, 1));
    // The label is 160 wide, so right-aligned ink has to end within its last pixels.
    EXPECT_GT(right.right(), 150);

    // On a dark and a light backdrop, for the eye.
    for (const int tag : {0, 2}) {
        cell->setTag(tag);
        label.setAutoFillBackground(true);
        palette.setColor(QPalette::Window, tag == 2 ? QColor(90, 140, 200) : QColor(40, 40, 40));
        label.setPalette(palette);
        kittest::snapshot(&label, QStringLiteral("WhiteTextFieldCell-tag%1").arg(tag), 1);
        kittest::snapshot(&label, QStringLiteral("WhiteTextFieldCell-tag%1").arg(tag), 2);
    }
}

} // namespace
