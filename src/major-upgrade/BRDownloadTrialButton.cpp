#include "major-upgrade/BRDownloadTrialButton.h"

#include "major-upgrade/BRMajorUpdateButtonImages.h"

BRDownloadTrialButton::BRDownloadTrialButton(QWidget *parent) : OVFontSmoothingButton(parent, SetUpLater{})
{
    setUp();
}

void BRDownloadTrialButton::setUpAppearance()
{
    OVFontSmoothingButton::setUpAppearance();
    setNormalImage(BRMajorUpdateButtonImages::image(QStringLiteral("BorderedButton")));
    setPressedImage(BRMajorUpdateButtonImages::image(QStringLiteral("BorderedButtonPressed")));
    setNormalTitleColor(Qt::white);
}

QRectF BRDownloadTrialButton::correctedTitleRectFromRect(const QRectF &rect) const
{
    // The frame's art sits low; the title follows it up by two points (y down: up is smaller).
    return rect.translated(0, -2);
}

OVFontSmoothingButton::BackgroundStyle BRDownloadTrialButton::backgroundStyle() const
{
    return m_defaultAction ? BackgroundStyle::Light : OVFontSmoothingButton::backgroundStyle();
}
