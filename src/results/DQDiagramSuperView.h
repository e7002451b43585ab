#pragma once

#include <QWidget>

// The grey backdrop that holds the category diagram: light grey over its bounds, with the top
// 15 points left clear once it is taller than 50 (the strip where the diagram's toggle sits).
class DQDiagramSuperView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kClearTop = 15;

    explicit DQDiagramSuperView(QWidget *parent = nullptr);

    // The part of the bounds that is filled.
    QRect filledRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
