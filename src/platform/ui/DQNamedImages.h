#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own images, looked up by name the way the views ask for them ("LimeDot",
// "HomeFolderIcon", ...). Images live under resources/images/ as SVG (preferred: crisp at any
// scale) or PNG; an SVG is rendered at the device pixel ratio asked for, so a 2x screen gets a
// 2x bitmap. GUI thread only: pixmaps and icons must not be made elsewhere.
class DQNamedImages
{
public:
    // True when an image of that name is bundled.
    static bool exists(const QString &name);

    // The image's own size in logical pixels (an SVG's view box; a PNG's size at 1x).
    // Empty when the image is missing.
    static QSize naturalSize(const QString &name);

    // The image drawn at `size` logical pixels (its natural size when empty) for a screen of
    // `devicePixelRatio`; the pixmap carries that ratio. A null pixmap when the image is missing
    // (logged once per name). Results are cached.
    static QPixmap pixmap(const QString &name, const QSize &size = QSize(), qreal devicePixelRatio = 1.0);

    // An icon that renders the image crisply at whatever size and ratio a widget asks for.
    static QIcon icon(const QString &name);
};
