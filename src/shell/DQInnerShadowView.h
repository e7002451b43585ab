#pragma once

#include <QWidget>

// The thin light rim just inside the tutorial window's rounded edge, which keeps the edge crisp
// against dark desktops. Draws only; clicks go through it.
class DQInnerShadowView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal CornerRadius = 6;
    static constexpr qreal LineWidth = 1.5;

    explicit DQInnerShadowView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
