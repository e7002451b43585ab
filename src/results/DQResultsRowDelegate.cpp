/*
 * Paints a whole results row in one pass: paint() draws the background through rowView(), chooses
 * the text colours and hands the content to the subclass's paintContent(). Subclasses also supply
 * rowHeight(), which sizeHint() reports to the view. drawText() and iconForPath() are helpers for
 * that content, and the looked-up icons stay in a cache on the delegate.
 */
#include "results/DQResultsRowDelegate.h"

#include "results/DQMenuTableView.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMimeDatabase>
#include <QPainter>

DQResultsRowDelegate::DQResultsRowDelegate(DQMenuTableView *table) : QStyledItemDelegate(table), m_table(table) {}

void DQResultsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool active = DQNotVibrantTableRowView::isSelectionActive(m_table);
    // The clip, font and pen set below would otherwise carry over into the next row painted with
    // the same painter.
    painter->save();
    painter->setClipRect(option.rect);
    rowView(index).drawBackground(painter, option.rect, selected, active, option);
    DQGrayTextTableCellView colours;
    // Dark needs both flags: a selected row in a table whose selection is inactive still gets the
    // Light colours.
    colours.setBackgroundStyle(selected && active ? DQGrayTextTableCellView::Dark : DQGrayTextTableCellView::Light);
    paintContent(painter, option.rect, index, colours);
    painter->restore();
}

QSize DQResultsRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), rowHeight(index));
}

const DQNotVibrantTableRowView &DQResultsRowDelegate::rowView(const QModelIndex &) const
{
    return m_rowView;
}

void DQResultsRowDelegate::drawText(QPainter *painter, const QRectF &rect, const QString &text, const QColor &color,
                                    const QFont &font, Qt::Alignment alignment)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, int(alignment) | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

QIcon DQResultsRowDelegate::iconForPath(const QString &path) const
{
    // Lower-casing makes "a.JPG" and "b.jpg" share the cache entry "jpg".
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto found = m_icons.constFind(suffix);
    if (found != m_icons.constEnd())
        return *found;
    static const QMimeDatabase mimeTypes;
    // MatchExtension judges by the name alone, so painting a row does not read the file's
    // contents.
    const QMimeType type = mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    m_icons.insert(suffix, icon);
    return icon;
}
