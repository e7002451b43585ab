#pragma once

#include <QPushButton>
#include <QRectF>
#include <QString>

// One of the big buttons of the scan view (plus, stop, show results, start scan), drawn from a
// sprite of two rows 36 pixels high: the upper row at rest, the lower one while pressed. Each row
// is a 20-pixel left cap, a one-pixel column at x 20 stretched over the middle and a 30-pixel
// right cap at x 40. The title is grey system text of 15 pixels, nudged 2 pixels left for tag 11
// and 2 pixels right for tag 1, where the sprite's caps are uneven.
//
// The scan window slides these buttons in and out ("pos") and fades them with DQViewAlpha.
class DQScanWindowButtonCell : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    static constexpr qreal kRowHeight = 36;
    static constexpr qreal kLeftCap = 20;
    static constexpr qreal kMiddleColumn = 20;
    static constexpr qreal kRightCapSource = 40;
    static constexpr qreal kRightCap = 30;

    explicit DQScanWindowButtonCell(QWidget *parent = nullptr);
    explicit DQScanWindowButtonCell(const QString &title, QWidget *parent = nullptr);

    // The bundled sprite; "ScanWindowButton" unless set.
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);

    int tag() const { return m_tag; }
    void setTag(int tag);

    // The sprite row drawn now, in the sprite's coordinates (y down): the pressed row while the
    // button is held down.
    QRectF sourceRow() const;
    // The three pieces as drawn into the button: left cap, middle, right cap. A button narrower
    // than both caps has an empty middle.
    QRectF leftCapRect() const;
    QRectF middleRect() const;
    QRectF rightCapRect() const;
    // Where the title is drawn (top-aligned, centred across).
    QRectF titleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_imageName;
    int m_tag = 0;
};
