#pragma once

#include <QTreeView>

// The collector's list: rows with the collector's selection pill, Space for the preview panel, and
// the outline of the row a context menu was opened on.
class DQOutlineView : public QTreeView
{
    Q_OBJECT

public:
    explicit DQOutlineView(QWidget *parent = nullptr);

    // The row the open context menu belongs to (-1: none); the row draws its outline.
    void drawContextMenuHighlightForRow(int row);
    int contextMenuRow() const { return m_contextMenuRow; }
    // The row of the last right click (-1 outside the rows), as the menu's validation reads it.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

Q_SIGNALS:
    // Space: the delegate shows or hides the preview panel.
    void showQuickLook();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_contextMenuRow = -1;
    int m_clickedRow = -1;
};
