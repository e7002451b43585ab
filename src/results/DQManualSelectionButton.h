#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QRectF>
#include <QString>

// One segment of a row of joined buttons (the results' manual-selection buttons). The background
// is one strip, "ManualSelectingButtonBG", 15 x 20 points, of three 5-point slices: the row's
// rounded left end, the straight middle and the rounded right end. The left-end segment draws the
// left cap, the right-end segment the right cap and its icon (8 x 8 at its left, a little faded);
// every segment fills the rest with the middle slice and draws a thin light-grey separator on the
// side where it meets its neighbour, then its title, centred.
class DQManualSelectionButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DQManualSelectionButton(QWidget *parent = nullptr);

    bool isOnLeft() const { return m_isOnLeft; }
    void setIsOnLeft(bool isOnLeft);
    bool isOnRight() const { return m_isOnRight; }
    void setIsOnRight(bool isOnRight);

    // The named background strip, drawn for a device of `devicePixelRatio`.
    QString buttonBGName() const { return m_buttonBGName; }
    void setButtonBG(const QString &imageName);
    QPixmap buttonBG(qreal devicePixelRatio = 1) const;

    // The three slices of the strip, in its points.
    QRectF fromRectLeft() const { return m_fromRectLeft; }
    void setFromRectLeft(const QRectF &rect);
    QRectF fromRectCentre() const { return m_fromRectCentre; }
    void setFromRectCentre(const QRectF &rect);
    QRectF fromRectRight() const { return m_fromRectRight; }
    void setFromRectRight(const QRectF &rect);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isOnLeft = false;
    bool m_isOnRight = false;
    QString m_buttonBGName;
    QRectF m_fromRectLeft;
    QRectF m_fromRectCentre;
    QRectF m_fromRectRight;
};
