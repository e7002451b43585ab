#pragma once

#include "results/DQGrayTextTableCellView.h"
#include "results/DQMenuTableView.h"
#include "results/DQNotVibrantTableRowView.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QStyledItemDelegate>

// What the results tables' row painters share: each table has one column and one delegate that
// paints the whole row (background, then content) from the model's roles, so no widget exists per
// row and tens of thousands of rows scroll as smoothly as a screenful. GUI thread only.
class DQResultsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DQResultsRowDelegate(DQMenuTableView *table);

    DQMenuTableView *table() const { return m_table; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The height of the row in points.
    virtual int rowHeight(const QModelIndex &index) const = 0;

    // Draws one line of text into `rect`, elided at its end to fit.
    static void drawText(QPainter *painter, const QRectF &rect, const QString &text, const QColor &color,
                         const QFont &font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // The icon of a file's type, looked up once per extension: the type's theme icon, or the
    // generic file icon.
    QIcon iconForPath(const QString &path) const;

protected:
    virtual const DQNotVibrantTableRowView &rowView(const QModelIndex &index) const;
    virtual void paintContent(QPainter *painter, const QRectF &rect, const QModelIndex &index,
                              const DQGrayTextTableCellView &colours) const = 0;

private:
    QPointer<DQMenuTableView> m_table;
    DQNotVibrantTableRowView m_rowView;
    mutable QHash<QString, QIcon> m_icons;
};
