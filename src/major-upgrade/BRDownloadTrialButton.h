#pragma once

#include "shell/kit/OVFontSmoothingButton.h"

// The offer's bordered button (download, not now): a light frame that stretches to any width.
class BRDownloadTrialButton : public OVFontSmoothingButton
{
    Q_OBJECT

public:
    explicit BRDownloadTrialButton(QWidget *parent = nullptr);

    // The window's default button: its title stands on a light background.
    bool isDefaultAction() const { return m_defaultAction; }
    void setDefaultAction(bool defaultAction) { m_defaultAction = defaultAction; }

    BackgroundStyle backgroundStyle() const override;
    QRectF correctedTitleRectFromRect(const QRectF &rect) const override;

protected:
    void setUpAppearance() override;

private:
    bool m_defaultAction = false;
};
