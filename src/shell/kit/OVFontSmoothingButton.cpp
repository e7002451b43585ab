/*
 * Paints an image-backed button and leaves its title to a child label. setUp() makes the label,
 * lets the appearance hook choose images and colours, then places the title; later changes of
 * title, alignment or size place it again. Every paint goes through paintButton(), which picks
 * background, icon opacity and title colour by state and hands the colour to the label. The label
 * holds its own copy of the text, which setTitle() keeps in step and a bare setText() does not.
 */
#include "shell/kit/OVFontSmoothingButton.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The title keeps clear of the background's rounded ends.
constexpr qreal titleSideInset = 6;
constexpr qreal imageTitleSpacing = 4;
// Also the step of the loops that stamp the ring, so it must stay above 0 or they would not end.
constexpr int focusRingWidth = 2;

// Scales the alpha the colour already has: 0.6 applied to a colour at 0.5 gives 0.3.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

OVFontSmoothingButton::OVFontSmoothingButton(QWidget *parent) : QPushButton(parent)
{
    setUp();
}

// Leaves the title field null until the subclass calls setUp(); the methods that use the field
// check for that.
OVFontSmoothingButton::OVFontSmoothingButton(QWidget *parent, SetUpLater) : QPushButton(parent) {}

void OVFontSmoothingButton::setUp()
{
    // The field doubles as the mark that set-up has run, so a second call does not reset colours
    // or images chosen since.
    if (m_titleTextField)
        return;
    // The field comes first so that an overridden setUpAppearance() can reach it. The last step is
    // the one that applies correctedTitleRectFromRect(); until then the label has the uncorrected
    // place.
    setUpTitleTextField();
    setUpAppearance();
    updateTitleTextFiledFrame();
}

// The disabled colour stays unset here, which applyTitleColor() answers with the normal colour at
// half its alpha.
void OVFontSmoothingButton::setUpAppearance()
{
    m_normalTitleColor = Qt::white;
    m_pressedTitleColor = QColor::fromRgbF(1, 1, 1, 0.7);
}

void OVFontSmoothingButton::setUpTitleTextField()
{
    m_titleTextField = new QLabel(title(), this);
    m_titleTextField->setGeometry(titleRectForBounds(rect()).toAlignedRect());
    m_titleTextField->setAlignment(m_alignment | Qt::AlignVCenter);
    m_titleTextField->setFont(font());
    m_titleTextField->setAutoFillBackground(false);
    m_titleTextField->setTextFormat(Qt::PlainText);
    // A child of a button would take the button's text role, which is not the colour we set.
    m_titleTextField->setForegroundRole(QPalette::WindowText);
    // Presses go to the button beneath.
    m_titleTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The hook is asked once, here; the shadow does not follow if its answer changes later.
    m_titleFieldBackgroundStyle = backgroundStyle();
    // The title stands out from its background as embossed text does: a one-pixel shadow, dark
    // below text on a dark background, light below text on a light one.
    auto *shadow = new QGraphicsDropShadowEffect(m_titleTextField);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(m_titleFieldBackgroundStyle == BackgroundStyle::Dark ? QColor(0, 0, 0, 90)
                                                                          : QColor(255, 255, 255, 150));
    m_titleTextField->setGraphicsEffect(shadow);
}

void OVFontSmoothingButton::updateTitleTextFiledFrame()
{
    if (!m_titleTextField)
        return;
    m_titleTextField->setGeometry(correctedTitleRectFromRect(titleRectForBounds(rect())).toAlignedRect());
    updateGeometry();
}

QRectF OVFontSmoothingButton::imageRectForBounds(const QRectF &bounds) const
{
    if (icon().isNull())
        return {};
    const QSizeF size = iconSize();
    // A 16-wide icon in bounds 100 wide starts at 50 - 8 = 42 when alone, and at the inset of 6
    // when there is text.
    const qreal left = text().isEmpty() ? bounds.center().x() - size.width() / 2 : bounds.left() + titleSideInset;
    return {QPointF(left, bounds.center().y() - size.height() / 2), size};
}

QRectF OVFontSmoothingButton::titleRectForBounds(const QRectF &bounds) const
{
    QRectF title = bounds.adjusted(titleSideInset, 0, -titleSideInset, 0);
    const QRectF image = imageRectForBounds(bounds);
    // setLeft() keeps the right edge, so the title shrinks rather than moves: a 16-wide icon at 6
    // ends at 22 and the title starts at 26.
    if (!image.isEmpty())
        title.setLeft(image.right() + imageTitleSpacing);
    // In narrow bounds the edges cross: 10 wide less two insets of 6 gives -2, which becomes 0.
    if (title.width() < 0)
        title.setWidth(0);
    return title;
}

void OVFontSmoothingButton::setTitle(const QString &title)
{
    setText(title.isNull() ? QString(QLatin1String("")) : title);
    if (m_titleTextField)
        m_titleTextField->setText(text());
    updateTitleTextFiledFrame();
}

void OVFontSmoothingButton::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept, so a top or bottom flag is dropped and the label stays
    // vertically centred.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    if (m_titleTextField)
        m_titleTextField->setAlignment(m_alignment | Qt::AlignVCenter);
    updateTitleTextFiledFrame();
}

void OVFontSmoothingButton::setShowsBorderOnlyWhileMouseInside(bool onlyWhileInside)
{
    m_showsBorderOnlyWhileMouseInside = onlyWhileInside;
    updateTrackingAreas();
    // Cleared even if the pointer is already over the button; the next enter event or
    // setMouseInside() sets it again.
    m_mouseInside = false;
    update();
}

void OVFontSmoothingButton::updateTrackingAreas()
{
    // Enter and leave events always reach a widget; the "area" only decides whether we listen.
    m_hasTrackingArea = m_showsBorderOnlyWhileMouseInside;
}

void OVFontSmoothingButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    if (!m_hasTrackingArea)
        return;
    m_mouseInside = true;
    update();
}

void OVFontSmoothingButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (!m_hasTrackingArea)
        return;
    m_mouseInside = false;
    update();
}

void OVFontSmoothingButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    updateTitleTextFiledFrame();
}

void OVFontSmoothingButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const QRectF bounds = rect();
    if (bounds.isEmpty())
        return;
    QPainter painter(this);
    if (!hasFocus() || !m_showsFocusRing || focusPolicy() == Qt::NoFocus) {
        paintButton(&painter, bounds);
        return;
    }
    // The ring follows the outline of whatever was painted: paint into a layer, lay the layer's
    // silhouette in the highlight colour around it, then the layer itself on top.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels: at a ratio of 1.5 an 80 by 24 button gets 120 by 36.
    // Setting the ratio on the image lets paintButton() go on using logical coordinates.
    QImage layer((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintButton(&layerPainter, bounds);
    }
    QImage ring = layer;
    {
        QPainter tint(&ring);
        // SourceIn keeps the fill only where the layer has alpha, which turns the copy into a
        // one-colour silhouette.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(bounds, withAlpha(palette().color(QPalette::Highlight), 0.6));
    }
    // Offsets of -2, 0 and 2 on both axes make nine positions; the centre is skipped, leaving
    // eight stamps around the outline.
    for (int dx = -focusRingWidth; dx <= focusRingWidth; dx += focusRingWidth) {
        for (int dy = -focusRingWidth; dy <= focusRingWidth; dy += focusRingWidth) {
            if (dx != 0 || dy != 0)
                painter.drawImage(QPointF(dx, dy), ring);
        }
    }
    painter.drawImage(QPointF(), layer);
}

void OVFontSmoothingButton::paintButton(QPainter *painter, const QRectF &bounds)
{
    // The hook runs even without an icon and then receives an empty rectangle; drawIcon() checks
    // the icon itself, so whatever the hook returns is not used.
    const QRectF imageRect = correctedImageRectFromRect(imageRectForBounds(bounds));
    const qreal alpha = windowOpacity();
    const auto drawBackground = [&](const std::shared_ptr<RZResizableImage> &image, qreal fraction) {
        if (image)
            image->drawResizableInRect(painter, bounds, QPainter::CompositionMode_SourceOver, fraction);
    };
    const auto drawIcon = [&](qreal fraction) {
        if (icon().isNull() || imageRect.isEmpty())
            return;
        painter->save();
        painter->setOpacity(painter->opacity() * fraction);
        icon().paint(painter, imageRect.toAlignedRect());
        painter->restore();
    };

    QColor titleColor;
    // Pressed is tested before hover, so the pressed image shows even if the border is limited to
    // the pointer being inside.
    if (isEnabled() && isDown()) {
        drawBackground(m_pressedImage, 1.0);
        drawIcon(1.0);
        titleColor = m_pressedTitleColor;
    } else if (isEnabled()) {
        if (!m_showsBorderOnlyWhileMouseInside || m_mouseInside)
            drawBackground(m_normalImage, 1.0);
        drawIcon(alpha);
        titleColor = m_normalTitleColor;
    } else {
        // Without a disabled image the normal one stands in at half strength, whether or not the
        // pointer is inside.
        if (m_disabledImage)
            drawBackground(m_disabledImage, alpha);
        else
            drawBackground(m_normalImage, 0.5);
        drawIcon(0.5);
        titleColor = m_disabledTitleColor;
    }
    // The title is not drawn here: the label paints itself above the button, so only its colour is
    // passed on.
    applyTitleColor(titleColor);
}

void OVFontSmoothingButton::applyTitleColor(const QColor &color)
{
    // Keeps the colour as given, even when invalid, and not the faded one shown in its place.
    m_titleFieldColor = color;
    if (!m_titleTextField)
        return;
    // An unset colour (a disabled button nobody gave a disabled colour) shows the normal colour
    // faded, so the title still reads as disabled.
    const QColor shown =
        color.isValid() ? color : withAlpha(m_normalTitleColor.isValid() ? m_normalTitleColor : QColor(Qt::white), 0.5);
    QPalette palette = m_titleTextField->palette();
    // This runs during painting, and a palette change asks for another repaint, so an unchanged
    // colour must stop here or painting could keep triggering itself.
    if (palette.color(QPalette::WindowText) == shown)
        return;
    palette.setColor(QPalette::WindowText, shown);
    m_titleTextField->setPalette(palette);
}
