#include "platform/ui/DQWebPage.h"

#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QDesktopServices>
#include <QDir>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

const QString bundledPagesFolder = QStringLiteral("/pages/");

void lockDown(QWebEngineSettings *settings)
{
    // Our pages are self-contained: they need neither the network nor the disk, nor windows of their own.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // The engine would hand mailto:, ftp: and the like to the desktop on a click; we open only the web.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

} // namespace

DQWebPage::DQWebPage(QObject *parent)
    : QWebEnginePage(parent), m_externalOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    lockDown(settings());
    // Should a foreign document ever become current, it must not find the bridge.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (!url.isEmpty() && !isTrustedUrl(url) && webChannel())
            setWebChannel(nullptr);
    });
}

DQWebPage::DQWebPage(QWebEngineProfile *profile, DQWebPage *opener)
    : QWebEnginePage(profile, opener), m_externalOpener(opener->m_externalOpener), m_catchesNewWindow(true)
{
    lockDown(settings());
    // Not every engine version asks about the first address of a new window; its URL still changes.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (!url.isEmpty())
            acceptNavigationRequest(url, NavigationTypeLinkClicked, true);
    });
}

DQWebPage::~DQWebPage() = default;

bool DQWebPage::isBundledPageUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("qrc") || !url.host().isEmpty())
        return false;
    const QString path = url.path();
    // Decoded path: an escaped ".." shows up here as a plain one and fails the comparison.
    return path.startsWith(bundledPagesFolder) && path.size() > bundledPagesFolder.size() &&
           QDir::cleanPath(path) == path;
}

bool DQWebPage::opensExternally(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

bool DQWebPage::isTrustedUrl(const QUrl &url) const
{
    if (isBundledPageUrl(url))
        return true;
    if (!url.isLocalFile() || m_trustedFolders.isEmpty())
        return false;
    const QString path = url.toLocalFile();
    if (QDir::cleanPath(path) != path)
        return false;
    for (const QString &folder : m_trustedFolders) {
        if (path != folder && DQPath::isSubpath(path, folder))
            return true;
    }
    return false;
}

void DQWebPage::addTrustedFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (!clean.startsWith(QLatin1Char('/')) || clean == QLatin1String("/") || m_trustedFolders.contains(clean))
        return;
    m_trustedFolders.append(clean);
    // Cached pages link to each other; without this a local page cannot open another local file.
    // Local pages still reach nothing on the network (LocalContentCanAccessRemoteUrls stays off).
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
}

void DQWebPage::setBridgeChannel(QWebChannel *channel)
{
    m_channel = channel;
    if (!channel)
        setWebChannel(nullptr);
    else if (isTrustedUrl(url()))
        setWebChannel(channel);
}

void DQWebPage::setExternalOpener(ExternalOpener opener)
{
    m_externalOpener = std::move(opener);
}

void DQWebPage::openExternally(const QUrl &url)
{
    if (m_externalOpener && !m_externalOpener(url))
        DQLog::format(QStringLiteral("Could not open %@ in the browser."), url.toString(QUrl::FullyEncoded));
}

bool DQWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (m_catchesNewWindow) {
        // One address per new-window request, then this stand-in page goes. It never shows anything.
        if (!m_caughtAddress && opensExternally(url))
            openExternally(url);
        if (!m_caughtAddress)
            deleteLater();
        m_caughtAddress = true;
        return false;
    }
    if (isTrustedUrl(url)) {
        // The channel is set before the new document's script world exists, so it sees the bridge.
        if (isMainFrame && m_channel && webChannel() != m_channel)
            setWebChannel(m_channel);
        return true;
    }
    if (type == NavigationTypeLinkClicked && opensExternally(url))
        openExternally(url);
    return false;
}

QWebEnginePage *DQWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return new DQWebPage(profile(), this);
}
