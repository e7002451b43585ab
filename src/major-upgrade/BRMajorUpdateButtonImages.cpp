/*
 * Builds the image anew through RZResizableImage on each call, keeping nothing here.
 */
#include "major-upgrade/BRMajorUpdateButtonImages.h"

std::shared_ptr<RZResizableImage> BRMajorUpdateButtonImages::image(const QString &name)
{
    return RZResizableImage::createWithImageName(name, DQDrawing::capInsets(0, 5, 0, 5), false);
}
