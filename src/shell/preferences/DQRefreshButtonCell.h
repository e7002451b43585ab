#pragma once

#include <QAbstractButton>

// A button that is nothing but its image, drawn over its whole area: no bezel, no title.
class DQRefreshButtonCell : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DQRefreshButtonCell(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
