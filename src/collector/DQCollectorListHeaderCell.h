#pragma once

#include <QHeaderView>

// The collector list's header: a white-to-light-grey gradient over a one-point grey line at the
// foot, darkened a little while a section is pressed.
class DQCollectorListHeaderCell : public QHeaderView
{
    Q_OBJECT

public:
    explicit DQCollectorListHeaderCell(QWidget *parent = nullptr);

    // The section's look in `frame` of the painter's device.
    static void drawWithFrame(QPainter *painter, const QRect &frame, bool highlighted);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
