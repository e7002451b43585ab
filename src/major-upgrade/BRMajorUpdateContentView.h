#pragma once

#include <QWidget>

// The frame of the offer's content: everything inside it, the web view included, is clipped to
// a rectangle with five-point rounded corners.
class BRMajorUpdateContentView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 5;

    explicit BRMajorUpdateContentView(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
