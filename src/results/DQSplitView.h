#pragma once

#include "results/DQSplitter.h"

#include <QBrush>
#include <QPixmap>

class QPainter;

// The results' files splitter, the preview pane stacked above the files table. Its divider is
// drawn over the same noise as the preview pane's background, with a grip in the middle, the
// preview's left shadow running on through it and a faint shadow falling from its upper part;
// it is as thick as the grip image plus 4 points.
//
// The images are loaded by name on first use and kept (again when the screen's pixel ratio
// changes). Main thread only.
class DQSplitView : public DQSplitter
{
    Q_OBJECT

public:
    explicit DQSplitView(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

    // "PreviewNoiseBG" as a fill pattern.
    QBrush patternColor(qreal devicePixelRatio = 1) const;
    // "SplitViewDividerImage", the grip.
    QPixmap dividerImage(qreal devicePixelRatio = 1) const;
    // "NoSelectionLeftShadow".
    QPixmap leftShadowImage(qreal devicePixelRatio = 1) const;
    // "NoSelectionShadow".
    QPixmap shadowImage(qreal devicePixelRatio = 1) const;

    // The grip image's height plus 4.
    int dividerThickness() const override;

    // Draws the divider that fills `rect`; the painter draws in the split view's coordinates.
    virtual void drawDivider(QPainter *painter, const QRect &rect);

protected:
    QSplitterHandle *createHandle() override;

private:
    struct Images
    {
        qreal ratio = 0;
        QBrush pattern;
        QPixmap divider;
        QPixmap leftShadow;
        QPixmap shadow;
    };
    const Images &images(qreal devicePixelRatio) const;

    mutable Images m_images;
};
