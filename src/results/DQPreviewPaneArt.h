#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <cmath>

class QPainter;

// What the preview pane's empty-state views share: their pictures, the noise background with its
// left shadow, and the engraved grey text. Pictures that are not bundled yet are drawn here, plainly,
// so the pane still says what it means. GUI thread only.
class DQPreviewPaneArt
{
public:
    DQPreviewPaneArt() = delete;

    // True when the picture comes from the bundle rather than from the stand-in drawing below.
    static bool isBundled(const QString &name);
    // The named picture ("NoSelectionIcon", "3EggsSelection", "BrokenPreviewIcon", ...) at the
    // screen's ratio; a null pixmap for a name that is neither bundled nor drawn here.
    static QPixmap picture(const QString &name, qreal devicePixelRatio);

    // Noise pattern anchored to the view's top-left corner.
    static void paintNoise(QPainter &painter, const QRect &dirtyRect);
    // The soft shadow along the left edge, where the pane meets the files table.
    static void paintLeftShadow(QPainter &painter, int height, qreal opacity);

    // Helvetica Bold 20 with 0.8 of kerning.
    static QFont textFont();
    // Light grey with a white shadow one point below, the pane's engraved look.
    static void drawText(QPainter &painter, const QRect &rect, int flags, const QString &text);

    // Where a part starts when centred in the whole, half points rounded up as the pictures expect.
    static int centred(int whole, int part) { return int(std::ceil((whole - part) / 2.0)); }

private:
    static QPixmap drawnPicture(const QString &name, qreal devicePixelRatio);
};
