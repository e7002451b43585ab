#pragma once

#include <QLabel>

// A label that fades to half strength while disabled, so a caption reads as belonging to the
// control it describes when that control is switched off.
class DQDisablingTextField : public QLabel
{
    Q_OBJECT

public:
    explicit DQDisablingTextField(QWidget *parent = nullptr);

    // 1.0 enabled, 0.5 disabled.
    qreal alphaValue() const { return m_alpha; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyAlpha();

    qreal m_alpha = 1.0;
};
