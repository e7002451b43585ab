#pragma once

#include "shell/kit/OVFontSmoothingButton.h"

// The offer's filled call-to-action button, a little wider than its title.
class BRUpgradeButton : public OVFontSmoothingButton
{
    Q_OBJECT

public:
    static constexpr int extraWidth = 28;

    explicit BRUpgradeButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void setUpAppearance() override;
};
