#pragma once

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebChannel;

// The page behind our web views. Only our own pages ever load in it: the bundled ones below
// "qrc:/pages/" and, where a view allows it, files inside a folder of cached pages. Everything
// else is refused in the view; an http(s) link the user follows goes to the user's browser
// instead, and links of any other scheme go nowhere.
//
// The script bridge (a web channel) is attached only while the page about to be shown is one of
// ours, so a foreign document could never reach the application's objects even if it got in.
class DQWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // Opens an address outside the program; answers whether it could. Default: the desktop's browser.
    using ExternalOpener = std::function<bool(const QUrl &url)>;

    explicit DQWebPage(QObject *parent = nullptr);
    ~DQWebPage() override;

    // True for a bundled page ("qrc:/pages/...", no host, no ".." steps) and for a local file
    // inside one of the trusted folders (on folder boundaries).
    bool isTrustedUrl(const QUrl &url) const;
    static bool isBundledPageUrl(const QUrl &url);
    // Only http and https leave the program.
    static bool opensExternally(const QUrl &url);

    // A folder whose files count as our own pages (the cache of downloaded offer pages).
    void addTrustedFolder(const QString &folder);
    QStringList trustedFolders() const { return m_trustedFolders; }

    // The bridge to attach to our pages; null detaches it for good. The page does not own it.
    void setBridgeChannel(QWebChannel *channel);
    bool isBridgeAttached() const { return webChannel() != nullptr; }

    void setExternalOpener(ExternalOpener opener);
    ExternalOpener externalOpener() const { return m_externalOpener; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // A link that asks for a new window opens in the browser, never in a window of ours.
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    // A page that only catches the first address a new-window request goes to.
    DQWebPage(QWebEngineProfile *profile, DQWebPage *opener);

    void openExternally(const QUrl &url);

    QStringList m_trustedFolders;
    QPointer<QWebChannel> m_channel;
    ExternalOpener m_externalOpener;
    bool m_catchesNewWindow = false;
    bool m_caughtAddress = false;
};
