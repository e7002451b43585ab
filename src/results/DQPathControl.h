#pragma once

#include "results/DQPathControlCell.h"

#include <QWidget>

#include <memory>

class DQFile;
class DQPathControlMouseActionDelegate;

// A file row's path as a widget, over DQPathControlCell. A single click goes on to the row
// beneath (it selects the row like any click in it); a double click tells the delegate which
// component it hit and then triggers the control's action (the results' reveal command); a
// right click tells the delegate, and the context menu event goes on to the row.
class DQPathControl : public QWidget
{
    Q_OBJECT

public:
    explicit DQPathControl(QWidget *parent = nullptr);

    DQPathControlCell &cell() { return m_cell; }
    const DQPathControlCell &cell() const { return m_cell; }

    std::shared_ptr<DQFile> objectValue() const { return m_cell.objectValue(); }
    // Shows the file's path and sizes the crossing line to it.
    void setObjectValue(const std::shared_ptr<DQFile> &file);
    void setObjectValue(const std::shared_ptr<DQFile> &file, const QList<DQPathComponent> &elements);

    DQPathControlMouseActionDelegate *mouseActionDelegate() const { return m_mouseActionDelegate; }
    void setMouseActionDelegate(DQPathControlMouseActionDelegate *delegate) { m_mouseActionDelegate = delegate; }

    bool isStruckThrough() const { return m_struckThrough; }
    void setStruckThrough(bool struckThrough);
    // In the control's coordinates.
    QRectF crossingLine() const { return m_cell.crossingLine(); }

    // The component under `point` (the control's coordinates), if any.
    std::optional<DQPathComponent> mousePointedCell(const QPointF &point) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void actionTriggered();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reportComponentAt(const QPointF &point);

    DQPathControlCell m_cell;
    DQPathControlMouseActionDelegate *m_mouseActionDelegate = nullptr;
    bool m_struckThrough = false;
};
