/*
 * Checks a button that paints a resizable background image for its state and shows its title in a
 * text field of its own. A paint picks the background from the enabled, down and mouse-inside
 * states and passes the matching title colour to the field, so tests render before they read that
 * colour. Further tests cover the hover-only border, the focus ring, an empty button, and a
 * subclass whose overrides must take part in the set-up and in placing the title.
 */
#include "shell/kit/OVFontSmoothingButton.h"

#include "KitTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

using kittest::nearColour;
using kittest::sample;

namespace {

std::shared_ptr<RZResizableImage> solidImage(const QColor &color)
{
    // Caps of three pixels at the left and right, with none at the top and bottom; as the art is
    // one flat colour, stretching can't change what a test samples.
    auto image = RZResizableImage::createWithImageSize(QSizeF(12, 12), DQDrawing::capInsets(0, 3, 0, 3), false);
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    image->addRepresentation(pixmap);
    return image;
}

// A subclass the way the offer's buttons are made: its hooks must reach the set-up.
class ShiftedButton : public OVFontSmoothingButton
{
public:
    // A virtual call made in the base constructor would not reach this class's overrides.
    // SetUpLater makes the base hold back, and setUp() runs here, once the overrides are in force
    // and appearanceCalls has been set to 0.
    explicit ShiftedButton(QWidget *parent = nullptr) : OVFontSmoothingButton(parent, SetUpLater{}) { setUp(); }
    int appearanceCalls = 0;
    BackgroundStyle backgroundStyle() const override { return BackgroundStyle::Light; }
    QRectF correctedTitleRectFromRect(const QRectF &rect) const override { return rect.translated(0, -2); }

protected:
    void setUpAppearance() override
    {
        // The base goes first so that the yellow set below is the last word on the title colour.
        OVFontSmoothingButton::setUpAppearance();
        ++appearanceCalls;
        setNormalTitleColor(Qt::yellow);
    }
};

class OVFontSmoothingButtonTest : public ::testing::Test
{
protected:
    OVFontSmoothingButtonTest()
    {
        m_button.resize(80, 24);
        m_button.setNormalImage(solidImage(Qt::red));
        m_button.setPressedImage(solidImage(Qt::blue));
        m_button.setDisabledTitleColor(Qt::gray);
    }
    // Each call paints the button afresh, which also refreshes the field's colour. The fixture
    // sets no title, so the middle of the 80 x 24 button shows background alone.
    QColor centre() { return sample(kittest::render(&m_button, 1), 40, 12); }

    OVFontSmoothingButton m_button;
};

TEST_F(OVFontSmoothingButtonTest, BaseSetUpGivesWhiteTitlesAndNoImages)
{
    OVFontSmoothingButton plain;
    EXPECT_EQ(plain.normalTitleColor(), QColor(Qt::white));
    EXPECT_EQ(plain.pressedTitleColor(), QColor::fromRgbF(1, 1, 1, 0.7));
    EXPECT_FALSE(plain.normalImage());
    EXPECT_FALSE(plain.pressedImage());
    EXPECT_EQ(plain.titleFieldBackgroundStyle(), OVFontSmoothingButton::BackgroundStyle::Dark);
    ASSERT_NE(plain.titleTextField(), nullptr);
    EXPECT_EQ(plain.titleTextField()->parent(), &plain);
}

struct StateCase
{
    const char *name;
    bool enabled;
    bool down;
    // With this set, the normal background appears only while the mouse is inside; a pressed
    // button shows its background regardless.
    bool hoverOnly;
    bool inside;
    bool disabledImage;
    QColor background; // transparent: none
    QColor title;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class OVFontSmoothingButtonStateTest : public OVFontSmoothingButtonTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(OVFontSmoothingButtonStateTest, DrawsTheStatesBackgroundAndTitleColour)
{
    const StateCase &state = GetParam();
    m_button.setEnabled(state.enabled);
    m_button.setDown(state.down);
    if (state.disabledImage)
        m_button.setDisabledImage(solidImage(Qt::green));
    m_button.setShowsBorderOnlyWhileMouseInside(state.hoverOnly);
    if (state.inside) {
        // The enter event has to follow setShowsBorderOnlyWhileMouseInside: without hover-only it
        // is not recorded, and setting hover-only again puts the mouse back outside.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&m_button, &enter);
    }
    // Painting comes before the title checks because the field takes the state's colour during a
    // paint.
    const QColor seen = centre();
    if (state.background.alpha() == 0)
        EXPECT_EQ(seen.alpha(), 0);
    else
        EXPECT_TRUE(nearColour(seen, state.background, 8)) << seen.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(m_button.titleFieldColor(), state.title);
    // The colour must also reach the field's palette, since that is what the text is drawn with.
    EXPECT_EQ(m_button.titleTextField()->palette().color(QPalette::WindowText), state.title);
}

INSTANTIATE_TEST_SUITE_P(
    States, OVFontSmoothingButtonStateTest,
    ::testing::Values(
        StateCase{"normal", true, false, false, false, false, Qt::red, Qt::white},
        StateCase{"pressed", true, true, false, false, false, Qt::blue, QColor::fromRgbF(1, 1, 1, 0.7)},
        StateCase{"pressedWinsOverHover", true, true, true, false, false, Qt::blue, QColor::fromRgbF(1, 1, 1, 0.7)},
        StateCase{"hoverOnlyOutside", true, false, true, false, false, Qt::transparent, Qt::white},
        StateCase{"hoverOnlyInside", true, false, true, true, false, Qt::red, Qt::white},
        StateCase{"disabledWithItsImage", false, false, false, false, true, Qt::green, Qt::gray},
        // Half of the normal background over nothing: red at half opacity.
        StateCase{"disabledWithoutItsImage", false, false, false, false, false, QColor(255, 0, 0, 128), Qt::gray}),
    [](const ::testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

TEST_F(OVFontSmoothingButtonTest, EnterWithoutHoverOnlyLeavesTheMouseOutside)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&m_button, &enter);
    EXPECT_FALSE(m_button.isMouseInside());
    // Tracking exists only for the hover-only border, so the event just sent left no trace.
    EXPECT_FALSE(m_button.hasTrackingArea());
    m_button.setShowsBorderOnlyWhileMouseInside(true);
    EXPECT_TRUE(m_button.hasTrackingArea());
    QApplication::sendEvent(&m_button, &enter);
    EXPECT_TRUE(m_button.isMouseInside());
    // Setting it again starts outside.
    m_button.setShowsBorderOnlyWhileMouseInside(true);
    EXPECT_FALSE(m_button.isMouseInside());
}

TEST_F(OVFontSmoothingButtonTest, ZeroSizeDrawsNothingAndKeepsTheTitleColour)
{
    m_button.setDown(true);
    kittest::render(&m_button, 1);
    // A normal paint first leaves the pressed colour in the field, as a mark to compare with.
    ASSERT_EQ(m_button.titleFieldColor(), QColor::fromRgbF(1, 1, 1, 0.7));
    m_button.setDown(false);
    m_button.resize(0, 24);
    // kittest::render sizes its image by the widget, which would leave nothing to paint on at
    // width 0, so the test brings its own 4 x 4 image.
    QImage image(QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_button.render(&image);
    // The button is no longer down, so a full paint would have made this white. The pressed colour
    // staying put shows that the empty paint stopped before it touched the field.
    EXPECT_EQ(m_button.titleFieldColor(), QColor::fromRgbF(1, 1, 1, 0.7));
}

TEST_F(OVFontSmoothingButtonTest, NullTitleShowsEmptyAndTheFieldFollowsTitleAndAlignment)
{
    m_button.setTitle(QStringLiteral("Download"));
    EXPECT_EQ(m_button.titleTextField()->text(), QStringLiteral("Download"));
    m_button.setTitle(QString());
    EXPECT_TRUE(m_button.titleTextField()->text().isEmpty());
    // A null title is kept as an empty string, so callers of title() don't get null back.
    EXPECT_FALSE(m_button.title().isNull());
    m_button.setAlignment(Qt::AlignRight);
    // Only the horizontal part was given; vertical centring is added for the field.
    EXPECT_EQ(m_button.titleTextField()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(OVFontSmoothingButtonTest, UnsetDisabledColourShowsTheNormalOneFaded)
{
    m_button.setDisabledTitleColor(QColor());
    m_button.setEnabled(false);
    kittest::render(&m_button, 1);
    // The unset colour is reported as it stands, while the palette gets a usable one: the normal
    // white at half opacity.
    EXPECT_FALSE(m_button.titleFieldColor().isValid());
    EXPECT_EQ(m_button.titleTextField()->palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.5));
}

TEST(OVFontSmoothingButtonFocusTest, FocusRingFollowsThePaintedOutlineOnlyWhenWanted)
{
    QWidget window;
    window.resize(120, 60);
    auto *button = new OVFontSmoothingButton(&window);
    button->setGeometry(20, 18, 80, 24);
    button->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // A widget has keyboard focus only in the active window, so activation comes before setFocus,
    // and the assertion stops the test if focus was not gained.
    QApplication::setActiveWindow(&window);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // A background inset from the bounds, so the ring has room inside the button.
    auto inset = RZResizableImage::createWithImageSize(QSizeF(12, 12), DQDrawing::capInsets(0, 3, 0, 3), false);
    QImage art(12, 12, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    // The temporary painter is gone at the end of this statement, so the drawing is finished
    // before the image is turned into a pixmap.
    QPainter(&art).fillRect(QRect(3, 3, 6, 6), Qt::red);
    inset->addRepresentation(QPixmap::fromImage(art));
    button->setNormalImage(inset);
    // Twelve rows stretched to 24 put the red at about y 6 to 18. At y 4 the art is transparent,
    // so any colour found there belongs to the ring.
    EXPECT_GT(sample(kittest::render(button, 1), 40, 4).alpha(), 0);
    button->setShowsFocusRing(false);
    EXPECT_EQ(sample(kittest::render(button, 1), 40, 4).alpha(), 0);
}

TEST_F(OVFontSmoothingButtonTest, TitleIsDrawnInTheChosenColour)
{
    // A label inside a button would draw in the button's text colour, which we never set.
    m_button.resize(180, 32);
    m_button.setTitle(QStringLiteral("WWWWWWWW"));
    m_button.show();
    const QImage image = m_button.grab().toImage();
    int white = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Pure red has a lightness of about 127, so the background counts as neither white nor
            // dark.
            white += colour.lightness() > 220 ? 1 : 0;
            dark += colour.lightness() < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 100);
    // The shadow below the text is faint, never black type.
    EXPECT_LT(dark, white);
}

TEST(OVFontSmoothingButtonSubclassTest, HooksReachTheSetUpAndEveryPlacement)
{
    ShiftedButton button;
    // A hidden widget hears of its new size only when shown, as every widget does.
    button.show();
    // Exactly one call: the set-up reached the override and did not run twice.
    EXPECT_EQ(button.appearanceCalls, 1);
    EXPECT_EQ(button.normalTitleColor(), QColor(Qt::yellow));
    EXPECT_EQ(button.titleFieldBackgroundStyle(), OVFontSmoothingButton::BackgroundStyle::Light);
    for (const QSize size : {QSize(100, 30), QSize(160, 40)}) {
        button.resize(size);
        const QRectF cell = button.titleRectForBounds(QRectF(button.rect()));
        // titleRectForBounds gives the place before correction; the field sits two pixels higher
        // because of correctedTitleRectFromRect, with its height unchanged. Two sizes show that
        // the correction is applied at each new placement, not just the first.
        EXPECT_EQ(button.titleTextField()->geometry().top(), qRound(cell.top()) - 2);
        EXPECT_EQ(button.titleTextField()->geometry().height(), qRound(cell.height()));
    }
}

} // namespace
