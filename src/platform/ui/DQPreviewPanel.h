#pragma once

#include "platform/ui/DQPreviewItem.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class DQPreviewWidget;

// A floating tool window previewing one of a list of items. The arrow keys move through the list,
// Space and Escape close it; the owner hears of the closing and of every move.
class DQPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DQPreviewPanel(QWidget *parent = nullptr);

    // Shows items[index]; an index outside the list shows the first item (or nothing for no items).
    void setItems(const QList<DQPreviewItem> &items, int index);
    QList<DQPreviewItem> items() const { return m_items; }
    int currentIndex() const { return m_index; }
    DQPreviewWidget *previewWidget() const { return m_preview; }

    void toggle();

    // Where the panel grows from when it opens (screen coordinates); an empty rectangle opens it
    // in place.
    void setZoomOrigin(const QRect &origin) { m_zoomOrigin = origin; }
    QRect zoomOrigin() const { return m_zoomOrigin; }
    // While set, the keys that are not the panel's own (Space, Escape) go to this view instead of
    // moving through the items, so another list's selection drives what is previewed.
    void setKeyTarget(QWidget *target) { m_keyTarget = target; }
    QWidget *keyTarget() const { return m_keyTarget; }

Q_SIGNALS:
    void currentIndexChanged(int index);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void moveBy(int step);
    void showCurrent();
    void zoomIn();

    DQPreviewWidget *m_preview;
    QRect m_zoomOrigin;
    QPointer<QWidget> m_keyTarget;
    QList<DQPreviewItem> m_items;
    int m_index = -1;
};
