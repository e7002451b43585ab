/*
 * Builds the offer's widgets in code, at fixed positions: a window with a rounded content frame,
 * two alternative contents of the same size, and a separate progress panel. The trial and web
 * contents start without a parent, and the constructor puts neither on show. Buttons carry their
 * role in dynamic properties, which firstResponderButton() and other code can read without knowing
 * the button's class.
 */
#include "major-upgrade/BRMajorUpdateInterface.h"

#include "major-upgrade/BRDownloadTrialButton.h"
#include "major-upgrade/BRMajorUpdateCheckboxCell.h"
#include "major-upgrade/BRMajorUpdateContentView.h"
#include "major-upgrade/BRMajorUpdateWindow.h"
#include "major-upgrade/BRURLTrackingButton.h"
#include "major-upgrade/BRUpgradeButton.h"
#include "major-upgrade/BRWebContentIgnoreView.h"
#include "major-upgrade/DQUpgradeImageView.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQNamedImages.h"
#include "platform/ui/DQWebView.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

const char *const BRMajorUpdateInterface::TagProperty = "tag";
const char *const BRMajorUpdateInterface::AlternateTitleProperty = "alternateTitle";
// A marker value: a button whose alternateTitle property equals it is the one
// firstResponderButton() returns.
const QString BRMajorUpdateInterface::FirstResponderTitle = QStringLiteral("first_responder");

namespace {

// The window, its content frame and both contents share this size, so one content can take the
// other's place without any layout.
constexpr QSize contentSize(600, 380);
constexpr QSize panelSize(420, 118);
constexpr int margin = 40;

QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromUtf8(key));
}

QLabel *whiteLabel(const QString &string, int pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(string, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setWordWrap(true);
    // Labels lie over the picture, so they let mouse events through to what is beneath them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFont buttonFont(const QWidget *button, bool bold)
{
    QFont font = button->font();
    font.setPointSize(11);
    font.setBold(bold);
    return font;
}

} // namespace

BRMajorUpdateInterface::BRMajorUpdateInterface(QObject *parent)
    : QObject(parent), m_window(new BRMajorUpdateWindow), m_contentView(new BRMajorUpdateContentView(m_window))
{
    m_window->setObjectName(QStringLiteral("MajorUpdateWindow"));
    m_window->resize(contentSize);
    m_contentView->setGeometry(QRect(QPoint(), contentSize));
    buildTrialWelcomeView();
    buildWebWelcomeView();
    buildProgressPanel();
}

// A content that is on show belongs to its parent and goes with it, so only a parentless one is
// deleted by hand; deleting both ways round would leave one of them leaking or freed twice.
BRMajorUpdateInterface::~BRMajorUpdateInterface()
{
    // The content not on show has no parent; the window and the panel are top-level.
    if (m_trialWelcomeView && !m_trialWelcomeView->parent())
        delete m_trialWelcomeView;
    if (m_webWelcomeView && !m_webWelcomeView->parent())
        delete m_webWelcomeView;
    delete m_downloadProgressPanel;
    delete m_window;
}

void BRMajorUpdateInterface::buildTrialWelcomeView()
{
    m_trialWelcomeView = new QWidget;
    m_trialWelcomeView->setObjectName(QStringLiteral("trialWelcomeView"));
    m_trialWelcomeView->resize(contentSize);

    // Made first, because later siblings are stacked above earlier ones: the icon, texts and
    // buttons must lie over the picture.
    m_pictureView = new DQUpgradeImageView(m_trialWelcomeView);
    m_pictureView->setGeometry(QRect(QPoint(), contentSize));
    m_pictureView->setImage(DQNamedImages::pixmap(QStringLiteral("UpgradeOfferBackground"), contentSize, 2.0));

    auto *icon = new QLabel(m_trialWelcomeView);
    icon->setPixmap(DQNamedImages::pixmap(QStringLiteral("Dupliqa"), QSize(96, 96), 2.0));
    // With a width of 600 the label starts at 600 - 40 - 150 = 410, clear of the title, which ends
    // at 40 + 360 = 400. The 96-point icon is centred in its 120-point square.
    icon->setGeometry(contentSize.width() - margin - 150, 70, 120, 120);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *title = whiteLabel(text("MajorUpdate_Title"), 24, true, m_trialWelcomeView);
    title->setGeometry(margin, 58, 360, 40);
    auto *body = whiteLabel(text("MajorUpdate_Text"), 12, false, m_trialWelcomeView);
    body->setGeometry(margin, 108, 340, 90);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_downloadButton = new BRUpgradeButton(m_trialWelcomeView);
    m_downloadButton->setFont(buttonFont(m_downloadButton, true));
    m_downloadButton->setTitle(text("MajorUpdate_DownloadButton"));
    m_downloadButton->setProperty(AlternateTitleProperty, FirstResponderTitle);
    m_downloadButton->setDefault(true);
    // The font and title are set before this because the size hint depends on them. A hint of 150
    // gives the minimum width of 170, while a longer translation with a hint of 210 keeps its 210.
    const QSize downloadSize(std::max(m_downloadButton->sizeHint().width(), 170), 32);
    m_downloadButton->setGeometry(QRect(QPoint(margin, 230), downloadSize));

    m_notNowButton = new BRDownloadTrialButton(m_trialWelcomeView);
    m_notNowButton->setFont(buttonFont(m_notNowButton, false));
    m_notNowButton->setTitle(text("MajorUpdate_NotNowButton"));
    // Marks the button as a cancelling one by number, so its meaning does not hang on the
    // translated title.
    m_notNowButton->setProperty(TagProperty, CancelTag);
    // Placed from the real width of the download button, so a long title pushes it right: at 170
    // it starts at 40 + 170 + 14 = 224.
    m_notNowButton->setGeometry(margin + downloadSize.width() + 14, 230, 110, 32);

    m_storeButton = new BRURLTrackingButton(m_trialWelcomeView);
    m_storeButton->setText(text("MajorUpdate_StoreLink"));
    m_storeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: #9fd0ff; border: none; background: transparent; text-align: left; }"
                       "QPushButton:pressed { color: #ffffff; }"));
    m_storeButton->setGeometry(margin, 278, 300, 22);

    m_doNotShowCheckBox = new QCheckBox(text("MajorUpdate_DoNotShowAgain"), m_trialWelcomeView);
    auto *cell = new BRMajorUpdateCheckboxCell(m_doNotShowCheckBox);
    cell->setTitleColor(Qt::white);
    m_doNotShowCheckBox->adjustSize();
    // Starts 6 points left of the text margin and is 14 wider than its hint, which leaves room
    // around the box and title. The top is at 380 - 46 = 334 and the bottom at 358.
    m_doNotShowCheckBox->setGeometry(margin - 6, contentSize.height() - 46,
                                     m_doNotShowCheckBox->sizeHint().width() + 14, 24);
}

void BRMajorUpdateInterface::buildWebWelcomeView()
{
    // Only the empty web view is set up here; no page is loaded yet.
    m_webWelcomeView = new QWidget;
    m_webWelcomeView->setObjectName(QStringLiteral("webWelcomeView"));
    m_webWelcomeView->resize(contentSize);
    m_webWelcomeContentView = new DQWebView(m_webWelcomeView);
    m_webWelcomeContentView->setGeometry(QRect(QPoint(), contentSize));
    // Made after the web view, so it lies above it: the overlay finds the page as its sibling below.
    m_webIgnoreView = new BRWebContentIgnoreView(m_webWelcomeView);
    // Covers the web view completely; a smaller overlay would leave part of the page outside it.
    m_webIgnoreView->setGeometry(QRect(QPoint(), contentSize));
}

void BRMajorUpdateInterface::buildProgressPanel()
{
    // CustomizeWindowHint turns off the default title bar buttons, leaving just the title, so the
    // panel's own button is the visible way to stop.
    m_downloadProgressPanel = new QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_downloadProgressPanel->setObjectName(QStringLiteral("downloadProgressPanel"));
    m_downloadProgressPanel->setWindowTitle(QStringLiteral("Dupliqa 2"));
    // The children are placed by coordinates with no layout, so the panel must not be resized.
    m_downloadProgressPanel->setFixedSize(panelSize);
    m_statusTextField = new QLabel(text("MajorUpdate_Downloading"), m_downloadProgressPanel);
    m_statusTextField->setGeometry(20, 16, panelSize.width() - 40, 20);
    m_downloadProgressIndicator = new QProgressBar(m_downloadProgressPanel);
    m_downloadProgressIndicator->setTextVisible(false);
    m_downloadProgressIndicator->setGeometry(20, 44, panelSize.width() - 40, 16);
    // Begins life as a Cancel button in both title and tag, whatever the member's name suggests.
    m_launchButton =
        new QPushButton(DQLocalizedStrings::localizedString(QStringLiteral("Cancel")), m_downloadProgressPanel);
    m_launchButton->setProperty(TagProperty, CancelTag);
    // Right-aligned with the bar above: 420 - 20 - 100 = 300, so both end at 400.
    m_launchButton->setGeometry(panelSize.width() - 20 - 100, 76, 100, 28);
}

// Looks at direct children only and returns the first marked button in child order. The trial
// content yields its download button; the web content as built here has no marked button and
// yields null, as does a null content.
QAbstractButton *BRMajorUpdateInterface::firstResponderButton(const QWidget *content)
{
    if (!content)
        return nullptr;
    for (QObject *child : content->children()) {
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (button && button->property(AlternateTitleProperty).toString() == FirstResponderTitle)
            return button;
    }
    return nullptr;
}
