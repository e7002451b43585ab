#pragma once

#include <QRectF>

class QPainter;

// How a row of the collector's list shows its selection: a grey pill with a faint light rim
// (lighter while the window is not key), and for the row a context menu belongs to, a rounded
// outline. On the selected pill the row's texts turn light.
class DQCollectorRowView
{
public:
    enum class BackgroundStyle { Light, Lowered };

    static BackgroundStyle interiorBackgroundStyle(bool selected)
    {
        return selected ? BackgroundStyle::Lowered : BackgroundStyle::Light;
    }
    static void drawSelectionInRect(QPainter *painter, const QRectF &bounds, bool windowIsKey);
    static void drawMenuSelectionInRect(QPainter *painter, const QRectF &rect, bool selected);
};
