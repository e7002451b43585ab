#include "scan-window/DQCollectorControl.h"

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQAnimatedValue.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

const QString kBackgroundImage = QStringLiteral("CollectorBG");
const QString kForegroundImage = QStringLiteral("InfoBarDisplayFG");
const QString kLogoImage = QStringLiteral("TitleBarLogo");
// Stands in for the logo when the title-bar artwork is not bundled.
const QString kFallbackLogoImage = QStringLiteral("Dupliqa");
constexpr int kFallbackLogoSide = 26;

// The background's pieces in image pixels: left cap, a middle column stretched across, right cap.
const QRectF kLeftCap(0, 0, 12, 41);
const QRectF kMiddle(12, 0, 1, 41);
const QRectF kRightCap(20, 0, 12, 41);
constexpr qreal kCapWidth = 12;
constexpr qreal kForegroundInset = 2;
const QSizeF kForegroundTile(2, 36);

const QColor kTextColor = QColor::fromRgbF(0.276f, 0.182f, 0.129f, 1.0f);
constexpr int kDeselectSide = 16;
constexpr int kDeselectRightMargin = 10;

bool isTextElement(DQCollectorControl::Element element)
{
    return element != DQCollectorControl::Element::Logo;
}

QRectF lerp(const QRectF &from, const QRectF &to, qreal t)
{
    return QRectF(from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t, to.width(), to.height());
}

} // namespace

DQCollectorControl::DQCollectorControl(QWidget *parent)
    : QWidget(parent), m_warningTimer(new QTimer(this)), m_detailsTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("collectorButton"));
    resize(sizeHint());
    for (Animated &animated : m_elements) {
        animated.place = new DQAnimatedValue(0, this);
        animated.place->setDuration(kAnimationMs / 1000.0);
        animated.place->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseOut));
        animated.opacity = new DQAnimatedValue(0, this);
        animated.opacity->setDuration(kAnimationMs / 1000.0);
        animated.opacity->setEasingCurve(DQDrawing::timingCurve(DQDrawing::Timing::EaseIn));
        for (DQAnimatedValue *value : {animated.place, animated.opacity})
            connect(value, &DQAnimatedValue::presentationValueChanged, this, [this] { update(); });
    }
    // The logo starts shown.
    element(Element::Logo).place->setValueImmediately(1);
    element(Element::Logo).opacity->setValueImmediately(1);

    // Precise, so a warning that says four seconds means four.
    m_warningTimer->setTimerType(Qt::PreciseTimer);
    m_detailsTimer->setTimerType(Qt::PreciseTimer);
    m_warningTimer->setSingleShot(true);
    connect(m_warningTimer, &QTimer::timeout, this, &DQCollectorControl::hideWarning);
    m_detailsTimer->setSingleShot(true);
    connect(m_detailsTimer, &QTimer::timeout, this, &DQCollectorControl::refreshDetails);

    auto *deselect = new QToolButton(this);
    deselect->setObjectName(QStringLiteral("deselectButton"));
    deselect->setAutoRaise(true);
    deselect->setText(QStringLiteral("\u2715"));
    deselect->setToolTip(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonToolTip_DeselectAll"), QStringLiteral("Buttons")));
    deselect->setFocusPolicy(Qt::NoFocus);
    QPalette palette = deselect->palette();
    palette.setColor(QPalette::ButtonText, kTextColor);
    deselect->setPalette(palette);
    QFont font = deselect->font();
    font.setPixelSize(11);
    deselect->setFont(font);
    deselect->hide();
    connect(deselect, &QToolButton::clicked, this, &DQCollectorControl::deselectClicked);
    m_deselectButton = deselect;
    layoutDeselectButton();
}

DQCollectorControl::~DQCollectorControl()
{
    m_warningTimer->stop();
    m_detailsTimer->stop();
}

// --- texts ---------------------------------------------------------------------------------------

QString DQCollectorControl::defaultDetailsText()
{
    return DQLocalizedStrings::localizedString(QStringLiteral("CollectorControlDetailsText_RemoveSelectedButtonTip"));
}

QString DQCollectorControl::sizeLineText(qint64 count, quint64 size)
{
    return DQLocalizedStrings::format(QStringLiteral("CollectorControlSizeText_SelectedFiles"),
                                      QStringLiteral("Localizable"), count, DQSizeText::stringWithSize(size));
}

void DQCollectorControl::updateTexts()
{
    if (m_count < 1) {
        m_sizeText.clear();
        m_detailsText.clear();
    } else {
        m_sizeText = sizeLineText(m_count, m_size);
        m_detailsText = defaultDetailsText();
    }
    update();
}

// --- the values ------------------------------------------------------------------------------------

void DQCollectorControl::setCount(qint64 count)
{
    m_prevCount = m_count;
    m_count = count;
    updateLayers();
}

void DQCollectorControl::setSize(quint64 size)
{
    m_size = size;
    // A change of size alone (one file swapped for another) must not leave an old size on show.
    if (m_count >= 1 && m_currentState == SizeLineState) {
        m_sizeText = sizeLineText(m_count, m_size);
        update();
    }
}

void DQCollectorControl::updateLayers()
{
    updateTexts();
    if (m_prevCount == 0 && m_count >= 1) {
        setSizeLinesShown(true);
        setLogoShown(false);
        setWarningLinesShown(false);
        cancelWarningTimer();
        m_currentState = SizeLineState;
    } else if (m_count == 0) {
        setSizeLinesShown(false);
        setLogoShown(true);
        setWarningLinesShown(false);
        cancelWarningTimer();
        m_currentState = LogoState;
    }
    updateDeselectButton();
}

// --- details and warnings ----------------------------------------------------------------------------

void DQCollectorControl::showDetails(const QString &details, double delay)
{
    m_previousState = m_currentState;
    m_detailsText = details;
    if (m_currentState == WarningState)
        setWarningLinesShown(false);
    else if (m_currentState == LogoState)
        setLogoShown(false);
    setSizeLinesShown(true);
    cancelWarningTimer();
    m_detailsTimer->start(std::max(0, int(std::lround(delay * 1000))));
    m_currentState = SizeLineState;
    updateDeselectButton();
    update();
}

void DQCollectorControl::refreshDetails()
{
    m_detailsTimer->stop();
    if (m_count < 1 && m_currentState == SizeLineState) {
        // Nothing is marked: once the passing text has been read, the logo comes back rather
        // than an empty size line over a hint about removing nothing.
        m_detailsText.clear();
        setSizeLinesShown(false);
        setLogoShown(true);
        m_currentState = LogoState;
        updateDeselectButton();
        return;
    }
    m_detailsText = m_count < 1 ? QString() : defaultDetailsText();
    update();
}

void DQCollectorControl::showWarning(const QString &warning, const QString &details, double delay)
{
    // A warning over a warning still returns to the state before the first one.
    if (m_currentState != WarningState)
        m_previousState = m_currentState;
    m_warningMessage = warning;
    m_warningDetails = details;
    if (m_currentState == SizeLineState)
        setSizeLinesShown(false);
    else if (m_currentState == LogoState)
        setLogoShown(false);
    setWarningLinesShown(true);
    m_warningTimer->start(std::max(0, int(std::lround(delay * 1000))));
    m_currentState = WarningState;
    updateDeselectButton();
    update();
}

void DQCollectorControl::hideWarning()
{
    m_warningTimer->stop();
    if (m_currentState != WarningState)
        return;
    if (m_previousState == SizeLineState)
        setSizeLinesShown(true);
    else if (m_previousState == LogoState)
        setLogoShown(true);
    setWarningLinesShown(false);
    m_currentState = m_previousState;
    updateDeselectButton();
}

void DQCollectorControl::cancelWarningTimer()
{
    m_warningTimer->stop();
}

double DQCollectorControl::pendingWarningDelay() const
{
    return m_warningTimer->isActive() ? m_warningTimer->remainingTime() / 1000.0 : -1;
}

double DQCollectorControl::pendingDetailsDelay() const
{
    return m_detailsTimer->isActive() ? m_detailsTimer->remainingTime() / 1000.0 : -1;
}

// --- elements ----------------------------------------------------------------------------------------

void DQCollectorControl::setElementShown(Element which, bool shown)
{
    Animated &animated = element(which);
    animated.place->setValue(shown ? 1 : 0);
    animated.opacity->setValue(shown ? 1 : 0);
}

void DQCollectorControl::setSizeLinesShown(bool shown)
{
    setElementShown(Element::SizeText, shown);
    setElementShown(Element::DetailsText, shown);
}

void DQCollectorControl::setWarningLinesShown(bool shown)
{
    setElementShown(Element::WarningMessageText, shown);
    setElementShown(Element::WarningDetailsText, shown);
}

void DQCollectorControl::setLogoShown(bool shown)
{
    setElementShown(Element::Logo, shown);
}

bool DQCollectorControl::isElementShown(Element which) const
{
    const Animated &animated = element(which);
    return animated.place->value() == 1 && animated.opacity->value() == 1;
}

QRectF DQCollectorControl::shownFrame(Element which) const
{
    // The design measures from the bar's bottom edge: the size line 21 points up, the hint line 5.
    const qreal w = width();
    const qreal h = height();
    switch (which) {
    case Element::SizeText:
    case Element::WarningMessageText:
        return QRectF(0, h - 21 - 15, w, 15);
    case Element::DetailsText:
    case Element::WarningDetailsText:
        return QRectF(0, h - 5 - 14, w, 14);
    case Element::Logo:
        break;
    }
    const QSizeF logo = DQNamedImages::exists(kLogoImage) ? QSizeF(DQNamedImages::naturalSize(kLogoImage))
                                                          : QSizeF(kFallbackLogoSide, kFallbackLogoSide);
    return QRectF(QPointF(w / 2 - logo.width() / 2, h / 2 - logo.height() / 2), logo);
}

QRectF DQCollectorControl::hiddenFrame(Element which) const
{
    const QRectF shown = shownFrame(which);
    const qreal w = width();
    const qreal h = height();
    switch (which) {
    case Element::SizeText: // below the bar
        return QRectF(0, h + 14 - shown.height(), w, shown.height());
    case Element::DetailsText:
        return QRectF(0, h + 30 - shown.height(), w, shown.height());
    case Element::WarningMessageText: // left of the bar
    case Element::WarningDetailsText:
        return shown.translated(-w, 0);
    case Element::Logo: // above the bar, its centre 50 points up from the bottom edge
        return QRectF(QPointF(shown.x(), h - 50 - shown.height() / 2), shown.size());
    }
    return shown;
}

QRectF DQCollectorControl::presentedFrame(Element which) const
{
    return lerp(hiddenFrame(which), shownFrame(which), element(which).place->presentationValue());
}

qreal DQCollectorControl::presentedOpacity(Element which) const
{
    return element(which).opacity->presentationValue();
}

void DQCollectorControl::updateDeselectButton()
{
    if (m_deselectButton)
        m_deselectButton->setVisible(m_currentState == SizeLineState && m_count >= 1);
}

void DQCollectorControl::layoutDeselectButton()
{
    if (m_deselectButton)
        m_deselectButton->setGeometry(width() - kDeselectRightMargin - kDeselectSide, (height() - kDeselectSide) / 2,
                                      kDeselectSide, kDeselectSide);
}

void DQCollectorControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutDeselectButton();
}

// --- drawing -------------------------------------------------------------------------------------------

bool DQCollectorControl::hasArtwork()
{
    return DQNamedImages::exists(kBackgroundImage) && DQNamedImages::exists(kForegroundImage) &&
           DQNamedImages::exists(kLogoImage);
}

void DQCollectorControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawBackground(painter);
    painter.save();
    painter.setClipRect(rect());
    // Bottom to top: size line, hint line, warning details, warning, logo; the glass goes over all.
    drawLine(painter, Element::SizeText, m_sizeText, 13, 2, 2, 0.25);
    drawLine(painter, Element::DetailsText, m_detailsText, 11, 1, 1, 0.2);
    drawLine(painter, Element::WarningDetailsText, m_warningDetails, 11, 1, 1, 0.2);
    drawLine(painter, Element::WarningMessageText, m_warningMessage, 13, 2, 2, 0.25);
    drawLogo(painter);
    painter.restore();
    drawForeground(painter);
}

void DQCollectorControl::drawBackground(QPainter &painter) const
{
    const qreal w = width();
    const qreal h = height();
    const QPixmap background = DQNamedImages::pixmap(kBackgroundImage, QSize(), DQDrawing::devicePixelRatio(&painter));
    if (!background.isNull()) {
        DQDrawing::drawPixmapPart(&painter, QRectF(0, 0, kCapWidth, h), background, kLeftCap);
        DQDrawing::drawPixmapPart(&painter, QRectF(kCapWidth, 0, w - 2 * kCapWidth, h), background, kMiddle);
        DQDrawing::drawPixmapPart(&painter, QRectF(w - kCapWidth, 0, kCapWidth, h), background, kRightCap);
        return;
    }
    // Without the artwork: a plain rounded display strip, recessed into the title bar.
    const QRectF strip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient ground(strip.topLeft(), strip.bottomLeft());
    ground.setColorAt(0, QColor(236, 231, 214));
    ground.setColorAt(1, QColor(246, 243, 232));
    QPainterPath outline;
    outline.addRoundedRect(strip, 6, 6);
    painter.fillPath(outline, ground);
    painter.setPen(QPen(QColor(168, 158, 132), 1));
    painter.drawPath(outline);
}

void DQCollectorControl::drawForeground(QPainter &painter) const
{
    const QRectF area =
        QRectF(rect()).adjusted(kForegroundInset, kForegroundInset, -kForegroundInset, -kForegroundInset);
    const QPixmap pattern =
        DQNamedImages::exists(kForegroundImage)
            ? DQNamedImages::pixmap(kForegroundImage, kForegroundTile.toSize(), DQDrawing::devicePixelRatio(&painter))
            : QPixmap();
    if (!pattern.isNull()) {
        DQDrawing::tilePixmap(&painter, area, pattern);
        return;
    }
    // The display's glass: a faint sheen over its upper half.
    QLinearGradient sheen(area.topLeft(), QPointF(area.left(), area.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 90));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath glass;
    glass.addRoundedRect(QRectF(area.left(), area.top(), area.width(), area.height() / 2), 4, 4);
    painter.fillPath(glass, sheen);
}

void DQCollectorControl::drawLogo(QPainter &painter) const
{
    const qreal opacity = presentedOpacity(Element::Logo);
    if (opacity <= 0)
        return;
    const QRectF frame = presentedFrame(Element::Logo);
    const QString name = DQNamedImages::exists(kLogoImage) ? kLogoImage : kFallbackLogoImage;
    const QPixmap logo = DQNamedImages::pixmap(name, frame.size().toSize(), DQDrawing::devicePixelRatio(&painter));
    if (logo.isNull())
        return;
    painter.save();
    painter.setOpacity(std::min<qreal>(opacity, 1));
    painter.drawPixmap(frame, logo, QRectF(logo.rect()));
    painter.restore();
}

void DQCollectorControl::drawLine(QPainter &painter, Element which, const QString &text, int pixelSize,
                                  qreal shadowOffset, qreal shadowRadius, qreal shadowOpacity) const
{
    const qreal opacity = presentedOpacity(which);
    if (opacity <= 0 || text.isEmpty() || !isTextElement(which))
        return;
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(pixelSize);
    const QRectF frame = presentedFrame(which);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, frame.width() - 8);
    painter.save();
    painter.setFont(font);
    painter.setOpacity(std::min<qreal>(opacity, 1));
    DQDrawing::Shadow shadow;
    shadow.offset = QPointF(0, shadowOffset);
    shadow.blurRadius = shadowRadius;
    shadow.color = QColor::fromRgbF(0, 0, 0, float(shadowOpacity));
    DQDrawing::drawTextWithShadow(&painter, frame, Qt::AlignHCenter | Qt::AlignVCenter, shown, kTextColor, shadow);
    painter.restore();
}
