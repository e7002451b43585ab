#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

// The room of the category diagram above the categories table. Collapsing slides the diagram up
// out of sight while the area's height shrinks to nothing, so the table below grows by the
// diagram's height; showing slides it back. The slide takes 0.25 s on the ease curve the results
// use for their panes. The diagram itself is the area's only child, pinned to the area's bottom.
// Main thread only.
class DQDiagramArea : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int shownHeight READ shownHeight WRITE setShownHeight)

public:
    static constexpr int kDiagramHeight = 250;
    static constexpr int kSlideMilliseconds = 250;

    explicit DQDiagramArea(QWidget *parent = nullptr);

    // The diagram shown in the area (the area takes it as its child).
    QWidget *diagram() const { return m_diagram; }
    void setDiagram(QWidget *diagram);

    // The collapse flag: set while the diagram is out of sight (or sliding out).
    bool isCollapsed() const { return m_collapsed; }
    // Slides to the state; `animated` false jumps there at once.
    void setCollapsed(bool collapsed, bool animated);
    bool isSliding() const;

    int shownHeight() const { return m_shownHeight; }
    void setShownHeight(int height);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeDiagram();

    QPointer<QWidget> m_diagram;
    QPropertyAnimation *m_slide = nullptr;
    bool m_collapsed = false;
    int m_shownHeight = kDiagramHeight;
};
