#pragma once

#include <QLabel>

// A label whose text is drawn without sub-pixel (coloured) smoothing: plain grey antialiasing
// keeps light text on a coloured background from looking bold and fringed.
class DQSmoothTextField : public QLabel
{
    Q_OBJECT

public:
    explicit DQSmoothTextField(QWidget *parent = nullptr);
    explicit DQSmoothTextField(const QString &text, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void turnOffSubpixelSmoothing();
};
