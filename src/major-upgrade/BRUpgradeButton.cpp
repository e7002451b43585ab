/*
 * Draws the button from two images, with the same white title in both states, and widens the
 * base's size hint.
 */
#include "major-upgrade/BRUpgradeButton.h"

#include "major-upgrade/BRMajorUpdateButtonImages.h"

BRUpgradeButton::BRUpgradeButton(QWidget *parent) : OVFontSmoothingButton(parent, SetUpLater{})
{
    // A virtual call made while the base is being constructed would not reach this class's
    // override, so set-up runs here.
    setUp();
}

void BRUpgradeButton::setUpAppearance()
{
    OVFontSmoothingButton::setUpAppearance();
    setNormalImage(BRMajorUpdateButtonImages::image(QStringLiteral("UpgradeButton")));
    setPressedImage(BRMajorUpdateButtonImages::image(QStringLiteral("PressedUpgradeButton")));
    setNormalTitleColor(Qt::white);
    setPressedTitleColor(normalTitleColor());
}

QSize BRUpgradeButton::sizeHint() const
{
    return OVFontSmoothingButton::sizeHint() + QSize(extraWidth, 0);
}
