#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class DQAboutLogoButton;
class QAbstractButton;
class QLabel;
class QTextBrowser;
class QWidget;

// The About window: the version line, the credits, the maker's logo and a site button that open
// the maker's pages through tracking links, and the acknowledgements in a popover under their
// button. The application delegate makes one the first time and keeps it for the run.
//
// Main thread only.
class DQAboutPanelController : public QObject
{
    Q_OBJECT

public:
    static const QString ScreenName; // "About"

    struct Environment
    {
        // Defaults: the shared analytics tracker, the shared settings' site host and site-link
        // arguments, and the desktop's browser.
        std::function<void(const QVariantMap &parameters)> trackEvent;
        std::function<void(const QString &screen)> trackView;
        std::function<QString()> siteHost;
        std::function<QString()> siteArguments;
        std::function<bool(const QUrl &url)> openUrl;
    };

    DQAboutPanelController();
    explicit DQAboutPanelController(Environment environment, QObject *parent = nullptr);
    ~DQAboutPanelController() override;

    // Centres the window on its screen and brings it to the front; every call counts as a showing.
    void showAboutPanel();
    // The version line: "TextFieldTitle_Version" with the program's version.
    static QString currentAppVersion();

    // The actions of the window's buttons.
    void showAcknowledgementsPanel(QWidget *sender);
    void visitSite();
    void visitDupliqaSite();

    QWidget *window() const { return m_window; }
    QTextBrowser *creditsTextView() const { return m_creditsTextView; }
    QWidget *acknowledgementsPopover() const { return m_acknowledgementsPopover; }
    QTextBrowser *acknowledgementsTextView() const { return m_acknowledgementsTextView; }
    DQAboutLogoButton *logoButton() const { return m_logoButton; }
    QAbstractButton *siteButton() const { return m_siteButton; }
    QAbstractButton *acknowledgementsButton() const { return m_acknowledgementsButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void trackAboutEvent(const QString &action);
    void openSitePage(const QString &action, const QString &pathAndQuery);

    Environment m_environment;
    QPointer<QWidget> m_window;
    QTextBrowser *m_creditsTextView = nullptr;
    QPointer<QWidget> m_acknowledgementsPopover;
    QTextBrowser *m_acknowledgementsTextView = nullptr;
    DQAboutLogoButton *m_logoButton = nullptr;
    QAbstractButton *m_siteButton = nullptr;
    QAbstractButton *m_acknowledgementsButton = nullptr;
};
