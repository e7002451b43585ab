#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>

class DQAnimatedValue;
class QTimer;

// The display-like strip in the title bar that says, at every moment, how much is marked for
// removal: the logo while nothing is, then a size line (the number and total size of the marked
// files) over a hint line; after a selection change a passing details text in the hint line, or
// for a few seconds a two-line warning. The lines slide and fade in and out in 0.35 s.
//
// States: 0 logo, 1 size line, 2 warning; a warning returns to the state it interrupted. Only the
// latest warning and the latest details text count, and a count change into or out of zero cancels a
// pending warning, so a stale timer never brings back a line that no longer fits.
//
// The deselect button at the right end shows exactly while the size line does with something
// marked; deselectClicked() is its action.
//
// Geometry is in the widget's coordinates (y down); the bar is drawn for a height of 41. Main thread only.
class DQCollectorControl : public QWidget
{
    Q_OBJECT

public:
    enum State { LogoState = 0, SizeLineState = 1, WarningState = 2 };
    enum class Element { SizeText, DetailsText, WarningMessageText, WarningDetailsText, Logo };

    static constexpr int kHeight = 41;
    // The slides and fades of the lines.
    static constexpr int kAnimationMs = 350;

    explicit DQCollectorControl(QWidget *parent = nullptr);
    ~DQCollectorControl() override;

    qint64 count() const { return m_count; }
    // Renews the texts, and moves the lines when the count enters or leaves zero.
    void setCount(qint64 count);
    // The marked files' total size in bytes (QWidget::size() stays the widget's size).
    quint64 sizeInBytes() const { return m_size; }
    // The size line shows the new size at once while something is marked.
    void setSize(quint64 size);

    // The size line with `details` in the hint line; after `delay` seconds the default hint returns.
    void showDetails(const QString &details, double delay);
    // A two-line warning; after `delay` seconds the bar returns to the state before the warning.
    void showWarning(const QString &warning, const QString &details, double delay);
    // The timers' targets.
    void hideWarning();
    void refreshDetails();

    int currentState() const { return m_currentState; }
    int previousState() const { return m_previousState; }
    QAbstractButton *deselectButton() const { return m_deselectButton; }

    // What each line says now.
    QString sizeText() const { return m_sizeText; }
    QString detailsText() const { return m_detailsText; }
    QString warningMessageText() const { return m_warningMessage; }
    QString warningDetailsText() const { return m_warningDetails; }
    // The hint line's text while no details text passes.
    static QString defaultDetailsText();
    // The size line for a count and a size.
    static QString sizeLineText(qint64 count, quint64 size);

    // Whether an element is asked to show (its shown frame at opacity 1), and where it is on screen now.
    bool isElementShown(Element element) const;
    QRectF presentedFrame(Element element) const;
    qreal presentedOpacity(Element element) const;
    QRectF shownFrame(Element element) const;
    QRectF hiddenFrame(Element element) const;

    // Seconds until the pending warning or details timer fires; negative when none is pending.
    double pendingWarningDelay() const;
    double pendingDetailsDelay() const;

    // Whether the bundled artwork exists; without it the bar draws a plain rounded strip and the
    // program's icon in place of the logo.
    static bool hasArtwork();

    QSize sizeHint() const override { return {300, kHeight}; }

Q_SIGNALS:
    void deselectClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Animated
    {
        // 0 at the hidden frame, 1 at the shown one.
        DQAnimatedValue *place = nullptr;
        DQAnimatedValue *opacity = nullptr;
    };

    Animated &element(Element element) { return m_elements[size_t(element)]; }
    const Animated &element(Element element) const { return m_elements[size_t(element)]; }
    // Shown (frame and opacity 1) or hidden (frame and opacity 0), animated.
    void setElementShown(Element element, bool shown);
    void setSizeLinesShown(bool shown);
    void setWarningLinesShown(bool shown);
    void setLogoShown(bool shown);
    void updateLayers();
    void updateTexts();
    void updateDeselectButton();
    void layoutDeselectButton();
    void cancelWarningTimer();

    void drawBackground(QPainter &painter) const;
    void drawForeground(QPainter &painter) const;
    void drawLogo(QPainter &painter) const;
    void drawLine(QPainter &painter, Element element, const QString &text, int pixelSize, qreal shadowOffset,
                  qreal shadowRadius, qreal shadowOpacity) const;

    qint64 m_count = 0;
    qint64 m_prevCount = 0;
    quint64 m_size = 0;
    int m_currentState = LogoState;
    int m_previousState = LogoState;
    QString m_sizeText;
    QString m_detailsText;
    QString m_warningMessage;
    QString m_warningDetails;
    std::array<Animated, 5> m_elements;
    QTimer *m_warningTimer;
    QTimer *m_detailsTimer;
    QPointer<QAbstractButton> m_deselectButton;
};
