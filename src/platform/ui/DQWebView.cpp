/*
 * Joins a DQWebPage to a web channel, so that one application object can be reached from script.
 * The view registers the object; the page decides when the channel is attached.
 */
#include "platform/ui/DQWebView.h"

#include "platform/DQLog.h"
#include "platform/ui/DQWebPage.h"

#include <QWebChannel>

DQWebView::DQWebView(QWidget *parent)
    : QWebEngineView(parent), m_page(new DQWebPage(this)), m_channel(new QWebChannel(this))
{
    m_page->setBackgroundColor(Qt::transparent);
    // The page's URL is still empty, so this only stores the channel; accepting a trusted
    // main-frame navigation attaches it.
    m_page->setBridgeChannel(m_channel);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

DQWebView::~DQWebView()
{
    // The page goes with the view; it must not keep a channel whose objects may already be gone.
    m_page->setBridgeChannel(nullptr);
}

void DQWebView::setScriptObject(const QString &name, QObject *object)
{
    // The guarded pointer is null if the old object was already destroyed.
    if (m_scriptObject)
        m_channel->deregisterObject(m_scriptObject);
    m_scriptObject = object;
    m_scriptObjectName = object ? name : QString();
    if (object)
        m_channel->registerObject(name, object);
}

void DQWebView::loadPage(const QUrl &url)
{
    if (!m_page->isTrustedUrl(url)) {
        DQLog::format(QStringLiteral("Refusing to show %@ in a web view of ours."), url.toString(QUrl::FullyEncoded));
        return;
    }
    load(url);
}

void DQWebView::evaluateScript(const QString &script)
{
    m_page->runJavaScript(script);
}
