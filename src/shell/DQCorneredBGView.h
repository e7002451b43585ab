#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class DQInnerShadowView;
class QVariantAnimation;

// The tutorial window's background: a wide picture ("TutorialBGImage") behind the transparent page,
// clipped to the window's rounded shape, that glides sideways as the page changes, so the tour feels
// like one long scene. A light rim (DQInnerShadowView) lies over it.
//
// Positions are given as the design measures them, from the bottom-left corner, y upwards.
class DQCorneredBGView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal CornerRadius = 7;
    static constexpr qreal PageShift = -110;     // picture movement per page
    static constexpr qreal MinimumImageX = -700; // the picture's right end reached
    static constexpr qreal MaximumImageX = 0;    // its left end
    static constexpr int MoveDurationMilliseconds = 440;
    static QRectF initialImageFrame() { return {-300, -60, 1472, 532}; }

    explicit DQCorneredBGView(QWidget *parent = nullptr);
    ~DQCorneredBGView() override;

    // Moves the picture by delta pages (forward pages move it left), clamped to its ends, animated.
    void moveBGWithPagesDelta(qint64 delta);

    // Where the picture is going (the end of a running move), and where it is drawn right now.
    QPointF imageOrigin() const { return m_imageOrigin; }
    QPointF presentedImageOrigin() const { return m_presentedOrigin; }
    bool isMoving() const;

    DQInnerShadowView *innerShadowView() const { return m_innerShadowView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF presentedImageRect() const; // y down, in this view's coordinates

    QPixmap m_image;
    qreal m_imageRatio = 0; // the device pixel ratio m_image was made for
    QPointF m_imageOrigin;
    QPointF m_presentedOrigin;
    QVariantAnimation *m_animation;
    DQInnerShadowView *m_innerShadowView;
};
