#include "results/DQAlertPopoversController.h"

#include "engine/DQNodeTypeGenerator.h"
#include "platform/DQLocalizedStrings.h"
#include "shell/kit/DQSmoothTextField.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QtMath>

#include <iterator>

namespace {

constexpr int kViewWidth = 300;
// The text field sits this far from each edge; above and below, the two insets are the 40 pixels
// the view adds to the measured text.
constexpr int kTextInset = 20;
// A text field keeps one pixel free on either side of its text, hence the 2 pixels the text is
// measured narrower than the field.
constexpr int kTextPadding = 1;
constexpr int kMessagePixelSize = 12;
// Between the anchor and the popover.
constexpr int kAnchorGap = 2;

QColor backgroundColour()
{
    return QColor(0xf6, 0xf6, 0xf6);
}

QColor borderColour()
{
    return QColor(0xb4, 0xb4, 0xb4);
}

QColor textColour()
{
    return QColor(0x33, 0x33, 0x33);
}

QString messageForType(int type)
{
    // In the order of DQAlertPopoverType.
    static const char *const keys[] = {
        "TextField_AperturePopover",         "TextField_iPhotoNotCurrentPopover", "TextField_TopIPhotoVersionPopover",
        "TextField_iTunesNotCurrentPopover", "TextField_TopITunesVersionPopover", "TextField_PermissionsPopover",
        "TextField_PhotoBoothPopover",       "TextField_RemovedOutsidePopover",
    };
    if (type < 0 || type >= int(std::size(keys)))
        return QString();
    const QString key = QString::fromLatin1(keys[type]);
    const DQNodeTypeGenerator &generator = DQNodeTypeGenerator::sharedGenerator();
    switch (type) {
    case DQAlertPopoverTypeTopIPhotoVersion:
        return DQLocalizedStrings::format(key, QStringLiteral("Localizable"), generator.maxiPhotoTested());
    case DQAlertPopoverTypeTopITunesVersion:
        return DQLocalizedStrings::format(key, QStringLiteral("Localizable"), generator.maxiTunesTested());
    default:
        return DQLocalizedStrings::localizedString(key);
    }
}

} // namespace

DQAlertPopoversController::DQAlertPopoversController(int popoverType, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_type(popoverType)
    , m_popoverMessage(messageForType(popoverType))
{
    setAttribute(Qt::WA_DeleteOnClose);

    m_textField = new DQSmoothTextField(this);
    QFont font = QApplication::font();
    font.setPixelSize(kMessagePixelSize);
    m_textField->setFont(font);
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, textColour());
    m_textField->setPalette(palette);
    // The version numbers in two of the messages come from the settings: never read them as markup.
    m_textField->setTextFormat(Qt::PlainText);
    m_textField->setWordWrap(true);
    m_textField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textField->setContentsMargins(kTextPadding, 0, kTextPadding, 0);
    m_textField->setGeometry(kTextInset, kTextInset, kViewWidth - 2 * kTextInset, 0);
    m_textField->setText(m_popoverMessage);

    resize(kViewWidth, 2 * kTextInset);
    sizeToMessage();
}

QLabel *DQAlertPopoversController::textField() const
{
    return m_textField;
}

void DQAlertPopoversController::setPopoverMessage(const QString &message)
{
    m_popoverMessage = message;
    m_textField->setText(message);
    sizeToMessage();
}

void DQAlertPopoversController::sizeToMessage()
{
    const qreal textWidth = m_textField->width() - 2 * kTextPadding;
    qreal textHeight = 0;
    // An empty text still measures one line high; without a message the popover is the insets alone.
    if (!m_popoverMessage.isEmpty()) {
        const QFontMetricsF metrics(m_textField->font());
        textHeight = metrics
                         .boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                       m_popoverMessage)
                         .height();
    }
    const int height = qCeil(textHeight) + 2 * kTextInset;
    resize(width(), height);
    m_textField->resize(m_textField->width(), height - 2 * kTextInset);
}

void DQAlertPopoversController::showRelativeToRect(const QRect &rect, QWidget *view)
{
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    int x = anchor.left() + (anchor.width() - width()) / 2;
    int y = anchor.bottom() + 1 + kAnchorGap;
    if (const QScreen *screen = view->screen()) {
        const QRect available = screen->availableGeometry();
        x = qMax(available.left(), qMin(x, available.right() + 1 - width()));
        const int above = anchor.top() - kAnchorGap - height();
        if (y + height() > available.bottom() + 1 && above >= available.top())
            y = above;
    }
    move(x, y);
    show();
}

void DQAlertPopoversController::paintEvent(QPaintEvent *)
{
    // Two fills rather than a stroked outline: the border is one logical pixel at any screen scale.
    QPainter painter(this);
    painter.fillRect(rect(), borderColour());
    painter.fillRect(rect().adjusted(1, 1, -1, -1), backgroundColour());
}
