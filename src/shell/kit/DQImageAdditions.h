#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// Image helpers for views that paint an image as a whole layer.
class DQImageAdditions
{
public:
    // The bitmap to show the named image at `size` logical pixels (its own size when empty) on a
    // window whose backing scale factor is `backingScaleFactor`: rendered at that factor, so it
    // stays crisp on a 2x screen. Null when there is no such image.
    static QPixmap contentsForLayerWithWindowBackingScaleFactor(const QString &imageName, const QSize &size,
                                                                qreal backingScaleFactor);
};
