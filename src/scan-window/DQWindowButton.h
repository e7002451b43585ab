#pragma once

#include <QAbstractButton>

// One of the round close, minimise and zoom buttons of the main window's own title bar. The
// frameless window has no buttons from the desktop, so we draw them ourselves: a coloured dot that
// shows its symbol while the pointer is over the group (the group sets `highlighted`), a darker dot
// while pressed, and a grey ring when disabled. The images are SVGs, so they stay crisp at 2x.
class DQWindowButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Close, Minimize, Zoom };

    // The buttons' frame size in the lights view.
    static constexpr int kWidth = 14;
    static constexpr int kHeight = 16;

    explicit DQWindowButton(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The image the button shows in its current state.
    QString currentImageName() const;

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    bool m_highlighted = false;
};
