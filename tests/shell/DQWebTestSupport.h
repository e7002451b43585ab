#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QVariant>

class QTcpSocket;
class QWebEnginePage;

namespace webtest {

// Prepares the web engine for the offscreen test run (no GPU; no sandbox when running as root,
// where the engine's sandbox refuses to start) and answers whether it can load a page at all. The
// first call decides; later calls answer the same. `why` says what went wrong.
bool webEngineWorks(QString *why = nullptr);

// Runs a script in the page's main world and answers its result (invalid after the time-out).
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMilliseconds = 10000);

// Waits until the script answers true.
bool waitForScript(QWebEnginePage *page, const QString &script, int timeoutMilliseconds = 10000);

// An HTTP server on the loopback interface that records each request line and answers with the
// given status line (for instance "204 No Content") and body; an empty status line closes the
// connection without answering.
class LocalHttpServer
{
public:
    explicit LocalHttpServer(QByteArray statusLine = "200 OK");

    QString host() const;
    void setStatusLine(const QByteArray &statusLine) { m_statusLine = statusLine; }
    void setBody(const QByteArray &body) { m_body = body; }
    QList<QByteArray> requestLines() const { return m_lines; }

private:
    void read(QTcpSocket *socket);

    QObject m_context;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_lines;
    QByteArray m_statusLine;
    QByteArray m_body;
};

// Stands in for the desktop's handler of a URL scheme (QDesktopServices::setUrlHandler with "open").
class UrlRecorder : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// Where the look of a window is saved for a person to inspect (DUPLIQA_TUTORIAL_SNAPSHOTS set),
// or an empty string.
QString snapshotPath(const QString &name);

} // namespace webtest
