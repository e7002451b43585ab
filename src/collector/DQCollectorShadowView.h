#pragma once

#include <QWidget>

// The dimming layer behind the collector's overlay. While the list is shown a click on it closes
// the collector ("com.orvane.dupliqa.hideCollector"); during a removal and on its summary clicks are
// forbidden and only counted. No press, right click or wheel turn ever reaches the views beneath.
class DQCollectorShadowView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal layerOpacity READ layerOpacity WRITE setLayerOpacity)

public:
    static QString hideCollectorNotification() { return QStringLiteral("com.orvane.dupliqa.hideCollector"); }

    explicit DQCollectorShadowView(QWidget *parent = nullptr);

    bool mouseDownAllowed() const { return m_mouseDownAllowed; }
    void setMouseDownAllowed(bool allowed) { m_mouseDownAllowed = allowed; }
    // The black layer's opacity: 0.4 while the collector is open, 0 when it closes.
    qreal layerOpacity() const { return m_opacity; }
    void setLayerOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_mouseDownAllowed = true;
    qreal m_opacity = 0;
};
