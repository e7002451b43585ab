#pragma once

#include <QColor>

class DQPathControlCell;

// The text colours of a results row's cell: dark grey on a plain row, white on the highlight of a
// selected row in the focused table. Raised and lowered styles keep whatever colour was set.
// The groups and files rows' painters ask it before they draw their texts and paths. GUI thread only.
class DQGrayTextTableCellView
{
public:
    enum BackgroundStyle { Light = 0, Dark = 1, Raised = 2, Lowered = 3 };

    static QColor lightStyleTextColor() { return QColor::fromRgbF(0.24, 0.24, 0.24, 1); }

    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style);
    QColor controlsTextColor() const { return m_textColor; }
    // An invalid colour changes nothing.
    void setControlsTextColor(const QColor &color);
    // Gives a path painter the texts' colour.
    void applyTo(DQPathControlCell &path) const;

private:
    BackgroundStyle m_backgroundStyle = Light;
    QColor m_textColor = lightStyleTextColor();
};
