/*
 * Builds the About window once, in the constructor, and then shows, centres and reports on it.
 * Everything that reaches outside the window, such as tracking, site settings and opening links,
 * goes through the functions of the environment, whose gaps are filled with defaults before the
 * window is built. Button clicks are reported first and then acted on. The acknowledgements
 * popover is built along with the window but gets its text, size and place each time it is opened.
 */
#include "shell/DQAboutPanelController.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/BRAnalyticsTracker.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQLog.h"
#include "shell/DQAboutLogoButton.h"
#include "shell/DQAboutLogoButtonCell.h"
#include "shell/DQAboutPanelButtonCell.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const QString DQAboutPanelController::ScreenName = QStringLiteral("About");

namespace {

const QString aboutCategory = QStringLiteral("About");
const QString logoPage = QStringLiteral("/index.php?8&action=about&");
const QString sitePage = QStringLiteral("/index.php?8&action=visitsite&");
constexpr int windowWidth = 500;
constexpr int windowHeight = 380;
constexpr int popoverWidth = 520;

// Fills only the functions the caller left empty, so one of them can be replaced while the rest
// keep their defaults. Afterwards every member can be called, which is why the code below calls
// them without a check; an empty std::function would throw.
DQAboutPanelController::Environment completed(DQAboutPanelController::Environment environment)
{
    if (!environment.trackEvent)
        environment.trackEvent = BRAnalyticsTracker::defaultEventHook();
    if (!environment.trackView)
        environment.trackView = BRAnalyticsTracker::defaultViewHook();
    // The settings are read when a link is opened and not here, so a host changed in the meantime
    // is used.
    if (!environment.siteHost)
        environment.siteHost = [] { return DQPreferences::sharedInstance().siteHost(); };
    if (!environment.siteArguments)
        environment.siteArguments = [] { return DQPreferences::sharedInstance().defaultSiteArguments(); };
    if (!environment.openUrl)
        environment.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return environment;
}

// A bundled rich text; a missing one leaves the view empty.
QString bundledText(const QString &name)
{
    // "Credits" becomes ":/about/Credits.html", a path inside the program's own resources.
    QFile file(QStringLiteral(":/about/%1.html").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        DQLog::write(QStringLiteral("Warning! Could not read the About text %1.").arg(name));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QTextBrowser *textView(QWidget *parent)
{
    auto *view = new QTextBrowser(parent);
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    // Links in the texts open in the browser, never inside the window.
    view->setOpenExternalLinks(true);
    return view;
}

} // namespace

DQAboutPanelController::DQAboutPanelController() : DQAboutPanelController(Environment{}) {}

DQAboutPanelController::DQAboutPanelController(Environment environment, QObject *parent)
    : QObject(parent), m_environment(completed(std::move(environment)))
{
    // Needs the completed environment, since the window's event filter and buttons use it.
    buildWindow();
}

DQAboutPanelController::~DQAboutPanelController()
{
    // Both pointers turn null when their widget is destroyed elsewhere, and deleting null does
    // nothing. The popover is a child of the window, so deleting it first also takes it off the
    // window's list of children.
    delete m_acknowledgementsPopover;
    delete m_window;
}

QString DQAboutPanelController::currentAppVersion()
{
    return DQLocalizedStrings::format(QStringLiteral("TextFieldTitle_Version"), QStringLiteral("Localizable"),
                                      QVariantList{QStringLiteral(DUPLIQA_VERSION)});
}

void DQAboutPanelController::buildWindow()
{
    m_window = new QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("aboutWindow"));
    m_window->setWindowTitle(DQLocalizedStrings::localizedString(QStringLiteral("WindowTitle_About")));
    m_window->setFixedSize(windowWidth, windowHeight);
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    // Window and Base share one colour, so the credits view, which inherits this palette, blends
    // into the window.
    palette.setColor(QPalette::Window, QColor(0x2c, 0x3e, 0x50));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2c, 0x3e, 0x50));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xee, 0xf2));
    m_window->setPalette(palette);
    // Lets eventFilter() see the window being activated.
    m_window->installEventFilter(this);

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(24, 20, 24, 18);

    auto *icon = new QLabel(m_window);
    icon->setPixmap(QIcon(QStringLiteral(":/images/app/Dupliqa.svg")).pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *name = new QLabel(QStringLiteral("Dupliqa"), m_window);
    QFont nameFont = name->font();
    nameFont.setPointSize(20);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    auto *version = new QLabel(currentAppVersion(), m_window);
    version->setObjectName(QStringLiteral("versionLine"));
    version->setAlignment(Qt::AlignCenter);
    version->setTextFormat(Qt::PlainText);
    layout->addWidget(version);

    m_creditsTextView = textView(m_window);
    m_creditsTextView->setObjectName(QStringLiteral("credits"));
    m_creditsTextView->setHtml(bundledText(QStringLiteral("Credits")));
    // The stretch of 1 gives the credits all the height the other rows leave; longer text scrolls.
    layout->addWidget(m_creditsTextView, 1);

    auto *buttons = new QHBoxLayout;
    m_logoButton = new DQAboutLogoButton(m_window);
    m_logoButton->setObjectName(QStringLiteral("logoButton"));
    auto *logoCell = new DQAboutLogoButtonCell(m_logoButton);
    logoCell->setImageName(QStringLiteral("AboutLogo"));
    m_logoButton->setFixedSize(132, 36);
    connect(m_logoButton, &QPushButton::clicked, this, &DQAboutPanelController::visitSite);
    buttons->addWidget(m_logoButton);
    buttons->addStretch(1);

    const auto panelButton = [this](const QString &key, const QString &objectName) {
        auto *button = new QPushButton(DQLocalizedStrings::localizedString(key, QStringLiteral("Buttons")), m_window);
        button->setObjectName(objectName);
        new DQAboutPanelButtonCell(button);
        button->setFixedHeight(26);
        // The plate draws its title at 13 points, whatever the button's own font.
        QFont titleFont = button->font();
        titleFont.setPointSize(13);
        // A title 100 pixels wide gets a button of at least 124, which leaves 12 on each side.
        // Longer translations widen the button instead of being cut off.
        button->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(button->text()) + 24);
        return button;
    };
    m_acknowledgementsButton =
        panelButton(QStringLiteral("ButtonTitle_Acknowledgements"), QStringLiteral("acknowledgementsButton"));
    // The click does not carry the button along, so the lambda passes it as the anchor for the
    // popover.
    connect(m_acknowledgementsButton, &QAbstractButton::clicked, this,
            [this] { showAcknowledgementsPanel(m_acknowledgementsButton); });
    buttons->addWidget(m_acknowledgementsButton);
    m_siteButton = panelButton(QStringLiteral("ButtonTitle_VisitSite"), QStringLiteral("siteButton"));
    connect(m_siteButton, &QAbstractButton::clicked, this, &DQAboutPanelController::visitDupliqaSite);
    buttons->addWidget(m_siteButton);
    layout->addLayout(buttons);

    // Semitransient: a click anywhere else closes it.
    m_acknowledgementsPopover = new QWidget(m_window, Qt::Popup);
    m_acknowledgementsPopover->setObjectName(QStringLiteral("acknowledgementsPopover"));
    auto *popoverLayout = new QVBoxLayout(m_acknowledgementsPopover);
    popoverLayout->setContentsMargins(12, 10, 12, 10);
    // Stays empty until showAcknowledgementsPanel() loads the text.
    m_acknowledgementsTextView = textView(m_acknowledgementsPopover);
    popoverLayout->addWidget(m_acknowledgementsTextView);
    m_acknowledgementsPopover->resize(popoverWidth, 200);
}

void DQAboutPanelController::showAboutPanel()
{
    if (m_window) {
        if (const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
            // The frame is moved as a whole and its corner handed to the window. With no
            // decoration counted, 500 by 380 on a free area of 1920 by 1080 at the origin lands at
            // 710, 350.
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    // Stands outside the check, so a call is counted even when the window is gone.
    trackAboutEvent(QStringLiteral("Shown"));
}

// Reports a screen view on each activation, not on each showing: switching to another window and
// back gives a second view but no second "Shown" event. The event is passed on, so the window
// still handles it.
bool DQAboutPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        m_environment.trackView(ScreenName);
    return QObject::eventFilter(watched, event);
}

// Reports the click, reloads the text, then sizes the popover to it before showing it. A null
// sender is allowed and leaves the popover where it was.
void DQAboutPanelController::showAcknowledgementsPanel(QWidget *sender)
{
    trackAboutEvent(QStringLiteral("Acknowledgements"));
    if (!m_acknowledgementsPopover)
        return;
    m_acknowledgementsTextView->setHtml(bundledText(QStringLiteral("Acknowledgements_SiteVersion")));
    // Measured at half the text's width, so the popover is taller than the text needs and keeps a
    // margin under it for every language.
    const QMargins margins = m_acknowledgementsPopover->layout()->contentsMargins();
    // At the built width of 520 with side margins of 12 this is 496, so the text is measured at
    // 248.
    const int textWidth = m_acknowledgementsPopover->width() - margins.left() - margins.right();
    // A separate document does the measuring, so the narrower width does not disturb the view's
    // own layout. It holds plain text in the view's font, so sizes set in the HTML do not count.
    QTextDocument measure;
    measure.setDefaultFont(m_acknowledgementsTextView->font());
    measure.setPlainText(m_acknowledgementsTextView->toPlainText());
    measure.setTextWidth(std::floor(textWidth / 2.0));
    // Rounded up so that no part of a line is lost. A measured height of 499.2 becomes 500, and
    // 520 with the margins; a screen with 1080 free limits the result to 864.
    int height = int(std::ceil(measure.size().height())) + margins.top() + margins.bottom();
    // Never past the screen: the text scrolls instead.
    if (const QScreen *screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() * 4 / 5);
    m_acknowledgementsPopover->resize(m_acknowledgementsPopover->width(), height);
    // Under the button that asked for it, centred on it.
    if (sender) {
        // The anchor is the middle of the button's lower edge in screen coordinates, as a popup is
        // placed on the screen and not in its parent. For an anchor at 800, 600 a popover 520 wide
        // starts at 540, 604.
        const QPoint anchor = sender->mapToGlobal(QPoint(sender->width() / 2, sender->height()));
        m_acknowledgementsPopover->move(anchor.x() - m_acknowledgementsPopover->width() / 2, anchor.y() + 4);
    }
    m_acknowledgementsPopover->show();
}

void DQAboutPanelController::visitSite()
{
    openSitePage(QStringLiteral("Orvane Logo"), logoPage);
}

void DQAboutPanelController::visitDupliqaSite()
{
    openSitePage(QStringLiteral("Visit Site"), sitePage);
}

// Reports the click before trying the link, so a page that fails to open is still counted.
void DQAboutPanelController::openSitePage(const QString &action, const QString &pathAndQuery)
{
    trackAboutEvent(action);
    const QUrl link = DQPreferences::siteLink(m_environment.siteHost(), pathAndQuery, m_environment.siteArguments());
    // An invalid link is never handed to the opener; it ends in the log just like one the opener
    // refuses.
    if (!link.isValid() || !m_environment.openUrl(link))
        DQLog::write(QStringLiteral("Could not open %1").arg(link.toString()));
}

// Each call counts as one event: the value is 1, and the label is sent empty, not left out.
void DQAboutPanelController::trackAboutEvent(const QString &action)
{
    m_environment.trackEvent({{BRAnalyticsEventCategory, aboutCategory},
                              {BRAnalyticsEventAction, action},
                              {BRAnalyticsEventLabel, QString()},
                              {BRAnalyticsEventValue, 1}});
}
