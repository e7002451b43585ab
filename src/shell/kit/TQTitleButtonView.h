#pragma once

#include <QRect>
#include <QWidget>

// A small view pinned to the top-right corner of its parent (a button in a title area): 9 pixels
// from the right edge and 4 from the top, kept there whenever the parent is resized.
class TQTitleButtonView : public QWidget
{
    Q_OBJECT

public:
    explicit TQTitleButtonView(QWidget *parent = nullptr);

    // The view's own size placed at the corner of the parent's current size.
    QRect rectFromWindowSize() const;
    // Re-places the view; the old size plays no part.
    void resizeWithOldSuperviewSize(const QSize &oldSize);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
