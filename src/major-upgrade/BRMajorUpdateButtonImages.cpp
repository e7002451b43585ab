#include "major-upgrade/BRMajorUpdateButtonImages.h"

#include <QMarginsF>

std::shared_ptr<RZResizableImage> BRMajorUpdateButtonImages::image(const QString &name)
{
    // Qt's margins run left, top, right, bottom.
    return RZResizableImage::createWithImageName(name, QMarginsF(5, 0, 5, 0), false);
}
