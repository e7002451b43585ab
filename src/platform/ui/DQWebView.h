#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

class DQWebPage;
class QWebChannel;

// A web view for our own pages with a script bridge. The page reaches one application object
// under a name of our choosing through the web channel (the page loads
// "qrc:///qtwebchannel/qwebchannel.js", which Qt serves); the object shows the page exactly its
// public slots and invokable methods, so the bridge objects declare nothing else. The bridge is
// there only on bundled pages (and on cached pages of a trusted folder): other addresses never load
// here, and links to the web open in the user's browser (see DQWebPage).
//
// The view draws no background of its own, so whatever lies beneath shows through a transparent
// page. It offers no context menu and accepts no drops.
class DQWebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit DQWebView(QWidget *parent = nullptr);
    ~DQWebView() override;

    // The object the page sees as `name` (the view does not own it); a null object removes the
    // current one. Set it before loading the page.
    void setScriptObject(const QString &name, QObject *object);
    QObject *scriptObject() const { return m_scriptObject; }
    QString scriptObjectName() const { return m_scriptObjectName; }

    DQWebPage *webPage() const { return m_page; }
    QWebChannel *channel() const { return m_channel; }

    // Loads one of our pages; any other address is refused (and logged).
    void loadPage(const QUrl &url);

    // Runs a script in the page's main world, where the page's own functions live.
    void evaluateScript(const QString &script);

private:
    DQWebPage *m_page;
    QWebChannel *m_channel;
    QPointer<QObject> m_scriptObject;
    QString m_scriptObjectName;
};
