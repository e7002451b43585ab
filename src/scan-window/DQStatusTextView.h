#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class DQTextLayer;

// The two centred lines under the round scan control: a bold status line and, below it, a
// smaller sub-status line. A new status cross-fades in a quarter of a second; a new sub-status
// cross-fades over animationTime() once that has been set (the scan window sets 0.25 s with every
// progress report and 1.0 s before each scan phrase), ease-in-ease-out.
//
// The lines sit at the bottom of the view: the sub-status in the lowest 17 pixels, the status in
// the 25 above it. A line that does not fit loses its middle.
class DQStatusTextView : public QWidget
{
    Q_OBJECT

public:
    explicit DQStatusTextView(QWidget *parent = nullptr);

    QString status() const { return m_status; }
    QString subStatus() const { return m_subStatus; }
    double animationTime() const { return m_animationTime; }

    QRectF rectForStatus() const;
    QRectF rectForSubStatus() const;

    // The drawn parts, for inspection.
    const DQTextLayer *textLayer() const { return m_textLayer; }
    const DQTextLayer *subTextLayer() const { return m_subTextLayer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setStatus(const QString &status);
    void setSubStatus(const QString &subStatus);
    // Seconds of the sub-status cross-fade; setting the current value again changes nothing.
    void setAnimationTime(double seconds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initLayers();
    void layoutLayers();

    DQTextLayer *m_textLayer = nullptr;
    DQTextLayer *m_subTextLayer = nullptr;
    QString m_status;
    QString m_subStatus;
    double m_animationTime = 0;
};
