/*
 * Checks the name before asking DQNamedImages for a pixmap, and raises a scale factor below 1,
 * such as 0, to 1.
 */
#include "shell/kit/DQImageAdditions.h"

#include "platform/ui/DQNamedImages.h"

#include <algorithm>

QPixmap DQImageAdditions::contentsForLayerWithWindowBackingScaleFactor(const QString &imageName, const QSize &size,
                                                                       qreal backingScaleFactor)
{
    if (imageName.isEmpty() || !DQNamedImages::exists(imageName))
        return {};
    return DQNamedImages::pixmap(imageName, size, std::max<qreal>(backingScaleFactor, 1.0));
}
