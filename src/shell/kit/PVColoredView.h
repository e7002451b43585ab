#pragma once

#include <QColor>
#include <QWidget>

// A flat colour panel. Unset, it shows nothing (the clear colour). The corner radius rounds the
// panel only when it is drawn as a layer (wantsLayer), as the newer systems do; the plain path
// fills its whole area.
class PVColoredView : public QWidget
{
    Q_OBJECT

public:
    explicit PVColoredView(QWidget *parent = nullptr);

    QColor solidColor() const { return m_solidColor; }
    void setSolidColor(const QColor &solidColor);

    double cornerRadius() const { return m_cornerRadius; }
    // Taken only where the framework version is above 1265; older versions keep the radius at 0.
    void setCornerRadius(double cornerRadius);

    bool vibrant() const { return m_vibrant; }
    void setVibrant(bool vibrant) { m_vibrant = vibrant; }
    bool allowsVibrancy() const { return m_vibrant; }

    // Layer drawing: the panel is painted as a layer with the colour and the corner radius.
    bool wantsLayer() const { return m_wantsLayer; }
    void setWantsLayer(bool wantsLayer);
    bool wantsUpdateLayer() const { return m_wantsLayer; }

    // A press on the panel is left to the window beneath (it may move the window).
    bool mouseDownCanMoveWindow() const { return true; }

    // Opaque when the colour has full alpha and either it is a layer or it has no corner radius.
    bool isOpaque() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateOpacity();

    QColor m_solidColor;
    double m_cornerRadius = 0;
    bool m_vibrant = true;
    bool m_wantsLayer = false;
};
