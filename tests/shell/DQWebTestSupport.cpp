/*
 * Lets tests run real web pages without a display and gives them a small HTTP server on the
 * loopback interface. webEngineWorks tries the engine once per process with a plain page and keeps
 * the verdict. evaluate turns the engine's asynchronous script answers into a blocking call by
 * spinning the event loop, and waitForScript repeats it until the answer is true. LocalHttpServer
 * runs on that same loop, so it only answers while the test spins.
 */
#include "DQWebTestSupport.h"

#include "support/TestSupport.h"

#include <QTcpSocket>
#include <QWebEnginePage>

#include <unistd.h>

namespace webtest {

using namespace std::chrono_literals;

namespace {

// Set before main(), so no test of this program, whatever it runs first, starts the engine with
// its sandbox as root (which it refuses) or with a GPU the offscreen platform does not have.
const bool chromiumFlagsSet = [] {
    // A value already in the environment replaces these flags whole; nothing is merged, so a root
    // user who sets it must include --no-sandbox.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", ::geteuid() == 0 ? "--no-sandbox --disable-gpu" : "--disable-gpu");
    return true;
}();

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns at every step of a window's fade-in; those lines only bury the rest.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool webEngineWorks(QString *why)
{
    static QString failure;
    static const bool works = [] {
        Q_UNUSED(chromiumFlagsSet)
        previousHandler = qInstallMessageHandler(quietHandler);
        QWebEnginePage probe;
        bool finished = false;
        bool loaded = false;
        QObject::connect(&probe, &QWebEnginePage::loadFinished, &probe, [&](bool ok) {
            finished = true;
            loaded = ok;
        });
        probe.setHtml(QStringLiteral("<p>probe</p>"));
        if (!dqtest::spinUntil([&] { return finished; }, 30s))
            failure = QStringLiteral("QtWebEngine did not load a page within 30 s (it may not start here)");
        else if (!loaded)
            failure = QStringLiteral("QtWebEngine could not load a plain page");
        return finished && loaded;
    }();
    if (why)
        *why = failure;
    return works;
}

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMilliseconds)
{
    // The page may go away while we wait; the answer then never comes.
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    // The callback owns a share of the state, so an answer that comes after the time-out still
    // writes to live memory.
    page->runJavaScript(script, [state](const QVariant &result) {
        state->first = true;
        state->second = result;
    });
    dqtest::spinUntil([&] { return state->first; }, std::chrono::milliseconds(timeoutMilliseconds));
    return state->second;
}

bool waitForScript(QWebEnginePage *page, const QString &script, int timeoutMilliseconds)
{
    // An invalid or non-boolean answer counts as not yet. The 2000 ms limit belongs to each single
    // try, so one silent script cannot use up the whole wait.
    return dqtest::spinUntil([&] { return evaluate(page, script, 2000).toBool(); },
                             std::chrono::milliseconds(timeoutMilliseconds));
}

LocalHttpServer::LocalHttpServer(QByteArray statusLine) : m_statusLine(std::move(statusLine))
{
    // Port 0 lets the system pick a free port; host() reports the one it picked.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
        // One signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, &m_context, [this, socket] { read(socket); });
    });
}

QString LocalHttpServer::host() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LocalHttpServer::read(QTcpSocket *socket)
{
    // A request may come in pieces, so bytes gather per socket until the blank line that ends the
    // headers.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    m_lines.append(buffer.left(buffer.indexOf("\r\n")));
    buffer.clear();
    // Status line and body are read at this moment, so a test must set them before its request
    // arrives.
    if (!m_statusLine.isEmpty())
        socket->write("HTTP/1.1 " + m_statusLine + "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                      "\r\nConnection: close\r\n\r\n" + m_body);
    // Closes only after the bytes written above have gone out.
    socket->disconnectFromHost();
}

QString snapshotPath(const QString &name)
{
    if (qEnvironmentVariableIsEmpty("DUPLIQA_TUTORIAL_SNAPSHOTS"))
        return {};
    return QStringLiteral("/tmp/tutorial-%1.png").arg(name);
}

} // namespace webtest
