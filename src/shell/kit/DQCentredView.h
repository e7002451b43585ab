#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QVariantAnimation;

// A bar that stays horizontally centred in its parent and toggles, animated, between a narrow
// (172 x 27) and a wide (352 x 27) form; its expand button shows which way the next toggle goes.
class DQCentredView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kNarrowWidth = 172;
    static constexpr int kWideWidth = 352;
    static constexpr int kHeight = 27;
    static constexpr int kToggleDurationMs = 470;

    explicit DQCentredView(QWidget *parent = nullptr);

    // Back to the narrow form, not expanded (the constructor has already done this).
    void awakeFromNib();

    // Takes `frame` with its x replaced by the centred value; y and size are kept.
    void setFrame(const QRect &frame);
    // The centred x for a bar `width` wide in the current parent (ceiling of half the free room).
    int centredX(int width) const;

    bool controlsAreExpanded() const { return m_controlsAreExpanded; }
    void setControlsAreExpanded(bool controlsAreExpanded) { m_controlsAreExpanded = controlsAreExpanded; }
    QAbstractButton *expandButton() const { return m_expandButton; }
    void setExpandButton(QAbstractButton *expandButton) { m_expandButton = expandButton; }

    // The animation of the last toggle while it runs, otherwise nullptr (tests drive it).
    QVariantAnimation *runningAnimation() const;

public Q_SLOTS:
    void toggleAdvancedControls();

Q_SIGNALS:
    // The toggle's animation has ended and the expand button shows the new state.
    void toggleFinished();

private:
    bool m_controlsAreExpanded = false;
    QPointer<QAbstractButton> m_expandButton;
    QPointer<QVariantAnimation> m_animation;
};
