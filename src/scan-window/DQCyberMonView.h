#pragma once

#include <QAbstractButton>
#include <QCursor>
#include <QList>
#include <QPointer>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSequentialAnimationGroup;

// The seasonal banner of the scan view: a picture with a two-part robot whose halves bob apart and
// together, faster while the pointer is over it. A click is the button's click; the hover speed-up
// ends first. Main thread only.
class DQCyberMonView : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kWidth = 243;
    static constexpr int kHeight = 61;
    static constexpr int kFlyMilliseconds = 625; // one way of the bob
    static constexpr int kTopHalfDelayMilliseconds = 350;
    static constexpr int kFlyDistance = 3;
    static constexpr double kHoverSpeed = 3.5;

    explicit DQCyberMonView(QWidget *parent = nullptr);

    // Fades the banner out (true) or in (false); it stays where it is in its parent either way.
    void setBannerHidden(bool hidden);
    bool isBannerHidden() const { return m_bannerHidden; }
    // How fast the robot bobs: 1 normally, 3.5 while the pointer is over the banner.
    double robotSpeed() const { return m_robotSpeed; }

    QLabel *bgView() const { return m_bgView; }
    QWidget *robotView() const { return m_robotView; }
    QLabel *robotTop() const { return m_robotTop; }
    QLabel *robotBottom() const { return m_robotBottom; }
    QCursor aCursor() const { return m_cursor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setRobotSpeed(double speed);
    QSequentialAnimationGroup *makeFly(QLabel *layer, int distance);

    QLabel *m_bgView;
    QWidget *m_robotView;
    QLabel *m_robotTop;
    QLabel *m_robotBottom;
    QGraphicsOpacityEffect *m_opacity;
    QPointer<QPropertyAnimation> m_fade;
    QList<QPropertyAnimation *> m_flyMoves;
    QCursor m_cursor{Qt::PointingHandCursor};
    double m_robotSpeed = 1.0;
    bool m_bannerHidden = false;
};
