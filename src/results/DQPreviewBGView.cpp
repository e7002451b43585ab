/*
 * Paints either a picture for the number of selected files or a broken-file icon, with a matching
 * text beneath. The two setters only store state and ask for a repaint; paintEvent then chooses
 * picture and text. The broken flag wins over the egg count and setNumberOfEggs does not clear it,
 * so a caller going back to the eggs must reset it. Picture and text are both placed from the
 * picture's size.
 */
#include "results/DQPreviewBGView.h"

#include "platform/DQLocalizedStrings.h"
#include "results/DQPreviewPaneArt.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QString kBrokenFileIcon = QStringLiteral("BrokenPreviewIcon");
constexpr int kTextWidth = 360;
constexpr int kTextHeight = 50;
constexpr int kPictureRaise = 12;
constexpr int kBrokenPictureRaise = 10;
constexpr int kTextDrop = 44;

} // namespace

DQPreviewBGView::DQPreviewBGView(QWidget *parent)
    : QWidget(parent)
    , m_placeholderString(
          DQLocalizedStrings::localizedString(QStringLiteral("PlaceHolderViewPlaceholderString_MultipleFilesSelected")))
    , m_brokenPlaceholderString(
          DQLocalizedStrings::localizedString(QStringLiteral("PlaceHolderViewPlaceholderString_BrokenFile")))
{}

// Zero or less gives an empty name, meaning no picture. One and two share an icon, 3 and 4 have
// their own, and from 5 on the name stays the same: 12 gives "5EggsSelection".
QString DQPreviewBGView::eggsImageNameFor(qint64 numberOfEggs)
{
    if (numberOfEggs <= 0)
        return {};
    if (numberOfEggs <= 2)
        return QStringLiteral("NoSelectionIcon");
    return QStringLiteral("%1EggsSelection").arg(std::min<qint64>(numberOfEggs, 5));
}

void DQPreviewBGView::setNumberOfEggs(qint64 numberOfEggs)
{
    m_numberOfEggs = numberOfEggs;
    // Only the name is kept. The pixmap is fetched when painting, at the device pixel ratio the
    // widget has then.
    m_eggsImageName = eggsImageNameFor(numberOfEggs);
    update();
}

void DQPreviewBGView::setFileIsBroken(bool fileIsBroken)
{
    m_fileIsBroken = fileIsBroken;
    update();
}

QPixmap DQPreviewBGView::eggsImage() const
{
    // An empty name is answered here with a null pixmap, without asking for a picture.
    return m_eggsImageName.isEmpty() ? QPixmap() : DQPreviewPaneArt::picture(m_eggsImageName, devicePixelRatioF());
}

QPixmap DQPreviewBGView::brokenFileIcon() const
{
    return DQPreviewPaneArt::picture(kBrokenFileIcon, devicePixelRatioF());
}

// The layout is measured from the bottom edge upwards, the picture a little above the middle and
// the text under it; a broken file's icon sits higher still, its text where the eggs' text is.
QRect DQPreviewBGView::pictureRect(const QSize &pictureSize) const
{
    // A broken file's icon is raised by 12 + 10 = 22 points in all, the eggs by 12.
    const int fromBottom = DQPreviewPaneArt::centred(height(), pictureSize.height()) + kPictureRaise +
                           (m_fileIsBroken ? kBrokenPictureRaise : 0);
    return QRect(
        QPoint(DQPreviewPaneArt::centred(width(), pictureSize.width()), height() - fromBottom - pictureSize.height()),
        pictureSize);
}

QRect DQPreviewBGView::textRect(const QSize &pictureSize) const
{
    // The broken-file raise is left out on purpose of the sum, which keeps the text still when the
    // flag changes. The text box ends 44 points below the eggs' lower edge.
    const int fromBottom = DQPreviewPaneArt::centred(height(), pictureSize.height()) + kPictureRaise - kTextDrop;
    return QRect(DQPreviewPaneArt::centred(width(), kTextWidth), height() - fromBottom - kTextHeight, kTextWidth,
                 kTextHeight);
}

void DQPreviewBGView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    DQPreviewPaneArt::paintNoise(painter, event->rect());
    DQPreviewPaneArt::paintLeftShadow(painter, height(), 0.25);
    // The null check below covers both choices: without a picture the text is left out too, so
    // with no eggs only the noise and the shadow remain.
    const QPixmap picture = m_fileIsBroken ? brokenFileIcon() : eggsImage();
    if (picture.isNull())
        return;
    const QSize size = picture.deviceIndependentSize().toSize();
    painter.drawPixmap(pictureRect(size), picture);
    // Long texts wrap within the fixed 360 x 50 box and start at its top, so a second line grows
    // downwards, away from the picture.
    DQPreviewPaneArt::drawText(painter, textRect(size), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                               m_fileIsBroken ? m_brokenPlaceholderString : m_placeholderString);
}
