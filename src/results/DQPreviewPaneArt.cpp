/*
 * Supplies the pictures, background and text of the preview pane's empty states. A picture is
 * looked up by name among the bundled images first; failing that, drawnPicture() turns the name
 * into a kind and an egg count, sizes a transparent pixmap and draws into it. The painting methods
 * work on the caller's painter, which must be active because the noise and the shadow take their
 * pixel ratio from its device. Nothing is kept here between calls.
 */
#include "results/DQPreviewPaneArt.h"

#include "platform/ui/DQNamedImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString kNoiseImage = QStringLiteral("PreviewNoiseBG");
const QString kLeftShadowImage = QStringLiteral("NoSelectionLeftShadow");

QColor textColor()
{
    return QColor::fromRgbF(0.7, 0.7, 0.7);
}

// An egg standing on its broad end, filling the rect.
QPainterPath eggPath(const QRectF &rect)
{
    // The side curves meet at 68% of the height, where the egg is widest, so it narrows towards
    // the top. The last curve ends on the starting point, which closes the outline.
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal x = rect.left();
    const qreal y = rect.top();
    QPainterPath path(QPointF(x + w / 2, y));
    path.cubicTo(x + w * 0.95, y, x + w, y + h * 0.62, x + w, y + h * 0.68);
    path.cubicTo(x + w, y + h * 0.9, x + w * 0.78, y + h, x + w / 2, y + h);
    path.cubicTo(x + w * 0.22, y + h, x, y + h * 0.9, x, y + h * 0.68);
    path.cubicTo(x, y + h * 0.62, x + w * 0.05, y, x + w / 2, y);
    return path;
}

void paintEgg(QPainter &painter, const QRectF &rect)
{
    painter.setPen(QPen(QColor::fromRgbF(0.62, 0.62, 0.62), 2));
    painter.setBrush(QColor::fromRgbF(0.96, 0.96, 0.96));
    painter.drawPath(eggPath(rect));
}

// A sheet with a folded corner, crossed out.
void paintBrokenFile(QPainter &painter, const QRectF &rect)
{
    // In a 96 by 96 rect the sheet spans x 19.2 to 76.8 and y 2 to 94, which leaves room for the
    // outline's width.
    const QRectF sheet = rect.adjusted(rect.width() * 0.2, 2, -rect.width() * 0.2, -2);
    const qreal fold = sheet.width() * 0.3;
    QPainterPath outline(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor::fromRgbF(0.62, 0.62, 0.62), 2));
    painter.setBrush(QColor::fromRgbF(0.96, 0.96, 0.96));
    painter.drawPath(outline);
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top()), QPointF(sheet.right() - fold, sheet.top() + fold));
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top() + fold), QPointF(sheet.right(), sheet.top() + fold));
    painter.setPen(QPen(QColor::fromRgbF(0.8, 0.3, 0.3), 5, Qt::SolidLine, Qt::RoundCap));
    const QRectF cross =
        sheet.adjusted(sheet.width() * 0.25, sheet.height() * 0.35, -sheet.width() * 0.25, -sheet.height() * 0.2);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

// Zero means the name asks for no eggs: "4EggsSelection" gives 4, "2EggsSelection" gives 0 and so
// a null picture.
int eggCountOf(const QString &name)
{
    if (name == QLatin1String("NoSelectionIcon"))
        return 1;
    for (int eggs = 3; eggs <= 5; ++eggs) {
        if (name == QStringLiteral("%1EggsSelection").arg(eggs))
            return eggs;
    }
    return 0;
}

} // namespace

bool DQPreviewPaneArt::isBundled(const QString &name)
{
    return DQNamedImages::exists(name);
}

QPixmap DQPreviewPaneArt::picture(const QString &name, qreal devicePixelRatio)
{
    if (isBundled(name))
        return DQNamedImages::pixmap(name, QSize(), devicePixelRatio);
    return drawnPicture(name, devicePixelRatio);
}

QPixmap DQPreviewPaneArt::drawnPicture(const QString &name, qreal devicePixelRatio)
{
    const bool broken = name == QLatin1String("BrokenPreviewIcon");
    const int eggs = eggCountOf(name);
    if (!broken && eggs == 0)
        return {};
    // Eggs side by side, slightly overlapping like a clutch; a lone egg or the broken sheet is square.
    const QSize eggSize(56, 76);
    const int step = 44;
    // The text's box starts a little above a picture's lower edge, so the drawing leaves that edge clear.
    const int clearBelow = 14;
    // Three eggs give 56 + 44 * 2 = 144 by 96, then 144 by 110 with the clear strip. Neighbours
    // overlap by 56 - 44 = 12.
    const QSize drawing = broken ? QSize(96, 96) : QSize(eggSize.width() + step * (eggs - 1), 96);
    const QSize size = drawing + QSize(0, clearBelow);
    // Sized in device pixels, 288 by 220 for three eggs at ratio 2. The ratio must be set before
    // the painter opens, so that the drawing below can use logical units.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (broken) {
        paintBrokenFile(painter, QRectF(QPointF(0, 0), drawing));
    } else {
        for (int i = 0; i < eggs; ++i) {
            // Every other egg a little lower, so the row reads as a pile rather than a fence.
            const qreal top = drawing.height() - eggSize.height() - (i % 2 == 0 ? 4 : 14);
            // Three eggs get the tops 16, 6 and 16. The offset of 1 and the shrinking by 2 keep
            // the outer half of the outline from being cut off at the sides.
            paintEgg(painter, QRectF(QPointF(i * step + 1, top), eggSize - QSizeF(2, 2)));
        }
    }
    return pixmap;
}

void DQPreviewPaneArt::paintNoise(QPainter &painter, const QRect &dirtyRect)
{
    // A texture brush tiles from the painter's brush origin, not from dirtyRect, so a partial
    // repaint lines up with the noise around it.
    const QPixmap noise = DQNamedImages::pixmap(kNoiseImage, QSize(), painter.device()->devicePixelRatioF());
    if (!noise.isNull())
        painter.fillRect(dirtyRect, QBrush(noise));
    else
        painter.fillRect(dirtyRect, QColor::fromRgbF(0.9, 0.9, 0.9));
}

void DQPreviewPaneArt::paintLeftShadow(QPainter &painter, int height, qreal opacity)
{
    const QPixmap shadow =
        DQNamedImages::pixmap(kLeftShadowImage, QSize(4, height), painter.device()->devicePixelRatioF());
    // Without the save and restore, the opacity would carry over into whatever the caller paints
    // next.
    painter.save();
    painter.setOpacity(opacity);
    painter.drawPixmap(QRect(1, 0, 4, height), shadow);
    painter.restore();
}

QFont DQPreviewPaneArt::textFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(20);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

void DQPreviewPaneArt::drawText(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    painter.save();
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    // White goes first so that the grey text covers it, leaving just the lower rim visible.
    painter.drawText(rect.translated(0, 1), flags, text);
    painter.setPen(textColor());
    painter.drawText(rect, flags, text);
    painter.restore();
}
