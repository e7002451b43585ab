#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The panel that asks whether usage analytics may be sent: its question and two buttons. Nothing
// in the program shows it yet; the application delegate holds one. Past framework version 1265 it
// has the translucent look (it paints its own rounded, see-through face, no frame); up to it, the
// plain window background. Either way it moves when dragged anywhere on its background, and it may
// become the key and the main window.
class PVAnalyticsApprovalPanel : public QWidget
{
    Q_OBJECT

public:
    PVAnalyticsApprovalPanel(const QRect &contentRect, QWidget *parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    bool isOpaque() const { return m_opaque; }
    bool hasShadow() const { return true; }
    bool isMovableByWindowBackground() const { return true; }

    QPushButton *allowButton() const { return m_allowButton; }
    QPushButton *denyButton() const { return m_denyButton; }

Q_SIGNALS:
    // The user's answer; the panel closes itself after it.
    void decided(bool allowed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildContent();

    bool m_opaque = true;
    QLabel *m_question = nullptr;
    QPushButton *m_allowButton = nullptr;
    QPushButton *m_denyButton = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
