#pragma once

#include "shell/kit/RZResizableImage.h"

#include <QString>

#include <memory>

// The offer buttons' backgrounds: named images cut with five-point side caps and a stretched
// centre, so one small piece of art serves every button width.
class BRMajorUpdateButtonImages
{
public:
    BRMajorUpdateButtonImages() = delete;

    static std::shared_ptr<RZResizableImage> image(const QString &name);
};
