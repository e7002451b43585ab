/*
 * Builds a small strip of icon, text, link and close button on first use, then rearranges that one
 * widget for a numbered mode. prepareInfoViewForMode calls view() itself, so it can run first; the
 * origins recorded while the strip is made feed the places later computed for a mode. Places are
 * kept y up and turned into Qt's y down at the moment a widget is moved. Button clicks leave as
 * signals, and the owner of the controller decides what follows. Settings are reached through the
 * Environment, whose gaps are filled once at construction.
 */
#include "collector/DQAdditionalInfoController.h"

#include "collector/DQPromotionDecision.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/kit/URLTrackingButton.h"

#include <QFont>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

// Compared as whole strings: "pt-BR" is in the list, but a plain "pt" or "de-AT" would not match
// and gets the shorter layout.
const QStringList DQAdditionalInfoController::FourLineLanguages{
    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("de"),
    QStringLiteral("es"), QStringLiteral("ru"), QStringLiteral("pt-BR"),
};

namespace {

// The strip as designed, origins from its lower-left corner.
constexpr QPoint designedIconOrigin{20, 26};
constexpr QPoint designedTextOrigin{82, 29};
// These rectangles hold x, y up, width and height, so topLeft() is really the lower-left corner.
// The link lands at y = 92 - 10 - 18 = 64 from the top and ends at 82, clear of the lowest 8
// points.
constexpr QRect designedLinkFrame{82, 10, 160, 18};
constexpr QRect designedCloseFrame{329, 66, 16, 16};

// The photo note's places.
constexpr int noteIconX = 22;
constexpr int noteTextX = 77;
// A larger y up lifts the text: 31 puts the label's top at 92 - 31 - 56 = 5, while 24 puts it at
// 12.
constexpr int noteTextYFourLines = 31;
constexpr int noteTextY = 24;
constexpr int advertisementTextY = 29;

const QString advertisementIcon = QStringLiteral("BRS2Icon");
const QString noteIcon = QStringLiteral("AdditionalInfoIcon");
const QString noteKey = QStringLiteral("TextViewTitle_DuplicatesMovedToIPhotoTrash");

QFont systemFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

// Fills whatever the caller left empty, so the methods can use the three members without testing
// them. The default functions ask the preferences at each call and therefore follow a later change
// of language or advert.
DQAdditionalInfoController::Environment completed(DQAdditionalInfoController::Environment environment)
{
    if (!environment.defaults)
        environment.defaults = &DQUserDefaults::standard();
    if (!environment.preferredLanguage)
        environment.preferredLanguage = [] { return DQPreferences::sharedInstance().preferredLanguage(); };
    if (!environment.advertisementText)
        environment.advertisementText = [] { return DQPreferences::sharedInstance().localizedAdvertisementText(); };
    return environment;
}

} // namespace

DQAdditionalInfoController::DQAdditionalInfoController(QObject *parent)
    : DQAdditionalInfoController(Environment{}, parent)
{}

DQAdditionalInfoController::DQAdditionalInfoController(Environment environment, QObject *parent)
    : QObject(parent), m_environment(completed(std::move(environment)))
{}

// m_view is a QPointer and is already null if a parent destroyed the strip first. A strip that
// still has a parent is left for that parent to delete, which avoids a double delete.
DQAdditionalInfoController::~DQAdditionalInfoController()
{
    // Ours until someone else took it.
    if (m_view && !m_view->parent())
        delete m_view;
}

QWidget *DQAdditionalInfoController::view()
{
    // A strip that was destroyed together with its parent reads as null here, so the next call
    // builds a new one and sets the part pointers and origins again.
    if (m_view)
        return m_view;
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("adDitionalInfoView"));
    strip->resize(kViewSize);
    // Transparent: the summary panel draws the tray the strip rests on, so the strip's parts can
    // drop in over the panel while they fade in.
    strip->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::WindowText, QColor(0x3c, 0x3c, 0x3c));
    strip->setPalette(palette);

    m_iconView = new QLabel(strip);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->resize(kIconSize);
    m_iconView->move(placeFromBottom(designedIconOrigin, kIconSize.height()));
    m_iconView->setAlignment(Qt::AlignCenter);

    m_infoTextField = new QLabel(strip);
    m_infoTextField->setObjectName(QStringLiteral("infoTextField"));
    m_infoTextField->resize(kTextSize);
    m_infoTextField->move(placeFromBottom(designedTextOrigin, kTextSize.height()));
    m_infoTextField->setWordWrap(true);
    // The advert text comes from the remote configuration: shown as text, never as markup.
    m_infoTextField->setTextFormat(Qt::PlainText);
    // Top alignment makes the label's origin decide where the first line stands, whatever the
    // number of lines.
    m_infoTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *link = new URLTrackingButton(strip);
    link->setObjectName(QStringLiteral("linkButton"));
    link->setText(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_LearnMore"), QStringLiteral("Buttons")));
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1a64c8; border: none; text-align: left; padding: 0; }"
                                       "QPushButton:pressed { color: #0c3f85; }"));
    link->setGeometry(
        QRect(placeFromBottom(designedLinkFrame.topLeft(), designedLinkFrame.height()), designedLinkFrame.size()));
    connect(link, &QAbstractButton::clicked, this, &DQAdditionalInfoController::adButtonPressed);
    m_linkButton = link;

    auto *close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonToolTip_DontShowAgain"), QStringLiteral("Buttons")));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { color: #8a8a8a; border: none; font-size: 15px; }"
                                        "QToolButton:pressed { color: #505050; }"));
    close->setGeometry(
        QRect(placeFromBottom(designedCloseFrame.topLeft(), designedCloseFrame.height()), designedCloseFrame.size()));
    connect(close, &QAbstractButton::clicked, this, &DQAdditionalInfoController::dontShowAdAgainPressed);
    m_closeButton = close;

    m_view = strip;
    // Has to run while the parts still stand where the layout put them. After a mode has moved
    // them, it would record the moved places as the designed ones.
    awakeFromNib();
    return strip;
}

void DQAdditionalInfoController::awakeFromNib()
{
    m_iconOrigin = originFromBottom(m_iconView);
    m_textOrigin = originFromBottom(m_infoTextField);
}

// Flips the axis and allows for the child's own height, as Qt places by the top edge. The icon
// with y up 26 and height 48 goes to 92 - 26 - 48 = 18; originFromBottom turns 18 back into 26.
QPoint DQAdditionalInfoController::placeFromBottom(const QPoint &origin, int height)
{
    return QPoint(origin.x(), kViewSize.height() - origin.y() - height);
}

QPoint DQAdditionalInfoController::originFromBottom(const QWidget *child)
{
    return QPoint(child->x(), kViewSize.height() - child->y() - child->height());
}

// The advertisement takes its x from the recorded layout, which is 0 until view() has made the
// strip.
int DQAdditionalInfoController::iconOriginForMode(int mode) const
{
    switch (mode) {
    case AdvertisementMode:
        return m_iconOrigin.x();
    case PhotoTrashNoteMode:
        return noteIconX;
    default:
        return 0;
    }
}

// For the advertisement the x is the recorded one and the y a constant, giving (82, 29). The photo
// note gives (77, 31) or (77, 24), depending on the language at the time of the call.
QPoint DQAdditionalInfoController::textOriginForMode(int mode) const
{
    switch (mode) {
    case AdvertisementMode:
        return QPoint(m_textOrigin.x(), advertisementTextY);
    case PhotoTrashNoteMode:
        return QPoint(noteTextX, currentLineModeIs4Lines() ? noteTextYFourLines : noteTextY);
    default:
        return QPoint(0, 0);
    }
}

bool DQAdditionalInfoController::currentLineModeIs4Lines() const
{
    return FourLineLanguages.contains(m_environment.preferredLanguage());
}

void DQAdditionalInfoController::prepareInfoViewForMode(int mode)
{
    // Makes sure that the parts exist and their origins are recorded; the moves below use both.
    view();
    // The icon keeps its own height in the strip.
    m_iconView->move(iconOriginForMode(mode), m_iconView->y());
    m_infoTextField->move(placeFromBottom(textOriginForMode(mode), m_infoTextField->height()));

    switch (mode) {
    case AdvertisementMode:
        // Without an advert in the user's language the field is emptied, so no text from an
        // earlier mode stays behind.
        m_infoTextField->setText(m_environment.advertisementText().value_or(QString()));
        m_infoTextField->setFont(systemFont(kAdvertisementPixelSize));
        setIcon(advertisementIcon);
        m_linkButton->setVisible(true);
        m_closeButton->setVisible(true);
        break;
    case PhotoTrashNoteMode:
        m_infoTextField->setText(DQLocalizedStrings::localizedString(noteKey));
        m_infoTextField->setFont(systemFont(kNotePixelSize));
        setIcon(noteIcon);
        // The same buttons serve both modes, so each case sets their visibility itself; otherwise
        // a change of mode would keep the previous state.
        m_linkButton->setVisible(false);
        m_closeButton->setVisible(false);
        break;
    // An unknown mode has already moved the icon to x 0 and the text to the lower-left corner, but
    // text, font, picture and buttons stay as they were.
    default:
        break;
    }
}

void DQAdditionalInfoController::setIcon(const QString &imageName)
{
    // The name is kept beside the picture because a pixmap does not tell which image it was loaded
    // from.
    m_iconView->setProperty("imageName", imageName);
    m_iconView->setPixmap(DQNamedImages::pixmap(imageName, QSize(), m_iconView->devicePixelRatioF()));
}

// Just stores the flag. Taking the visible strip away is up to the caller, as
// DQCleanupSummary::dontShowAdAgain does.
void DQAdditionalInfoController::dontShowInfoAgain()
{
    m_environment.defaults->setBool(DQPromotionDecision::DontShowAdvertAgainKey, true);
}
