#pragma once

#include "engine/DQPathComponent.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

class DQFile;
class QPainter;

// The painting and hit-testing of a file row's path, for the path control widget and for the
// files table's delegate alike: the file's display path as a row of components (icon and title,
// a chevron after each but the last), the one under a point, and the line that strikes the path
// through.
//
// Components are laid out from the left at their natural width; when they do not fit, the ones
// before the last shrink to their icon, first to last, and then the last one's title is elided.
// The crossing line is kept as a rectangle in the path's coordinates: its origin and height are
// the caller's (15 to the left of the path, on its middle line, 1 high, by default), its width
// follows the components (updateCrossingLineSize), and it is drawn clipped to the path's area.
// GUI thread only.
class DQPathControlCell
{
public:
    struct ComponentCell
    {
        DQPathComponent element;
        QIcon image;
    };

    DQPathControlCell();

    // The file shown, held weakly: a row does not keep its file alive.
    std::shared_ptr<DQFile> objectValue() const { return m_innerObject.lock(); }
    // Shows the file's display path. A file without one (or no file) shows nothing, so a cell
    // reused for another row never keeps the previous file's path.
    void setObjectValue(const std::shared_ptr<DQFile> &file);
    // The same with the display path given, for a caller that already holds it.
    void setObjectValue(const std::shared_ptr<DQFile> &file, const QList<DQPathComponent> &elements);

    const QList<ComponentCell> &pathComponentCells() const { return m_cells; }

    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    // Grey 0.24 on a plain row; the row's cell view sets white for a selected row.
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }

    // The natural width of a component: icon, gap, title and the chevron's room.
    qreal cellWidth(int index) const;
    // Each component's area inside `bounds`, collapsed to fit as above.
    QList<QRectF> componentRects(const QRectF &bounds) const;
    // The component at `point`, or -1. A point in the band from 4 above the path's top to 22
    // below it counts as on the path's middle line, so a click just above or below the text hits.
    int componentIndexAt(const QRectF &bounds, const QPointF &point) const;
    std::optional<DQPathComponent> componentAt(const QRectF &bounds, const QPointF &point) const;

    QRectF crossingLine() const { return m_crossingLine; }
    void setCrossingLine(const QRectF &line) { m_crossingLine = line; }
    // width = the sum of (each component's width + delta) - delta / 2, at most rect's width - 1.7;
    // the line gets that width + 30, keeping its origin and height.
    void updateCrossingLineSize(const QRectF &rect, qreal delta);

    // Whether a file's path is struck through: the file is no longer on disk.
    static bool isStruckThrough(const DQFile *file);

    // Draws the path into `bounds`, at half opacity when disabled, with the crossing line when
    // struck through.
    void draw(QPainter *painter, const QRectF &bounds, bool enabled, bool struckThrough) const;

    static constexpr qreal kIconSide = 16;
    static constexpr qreal kIconGap = 3;
    static constexpr qreal kChevronRoom = 14;

private:
    qreal titleWidth(int index) const;

    std::weak_ptr<DQFile> m_innerObject;
    QList<ComponentCell> m_cells;
    QFont m_font;
    QColor m_textColor;
    QRectF m_crossingLine;
};
