#include "BROfferTestServer.h"

#include <QTcpSocket>
#include <QUrl>

BROfferTestServer::BROfferTestServer()
{
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, &m_context, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

BROfferTestServer::~BROfferTestServer() = default;

QString BROfferTestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void BROfferTestServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QString path = QUrl::fromEncoded(requestLine.value(1)).path();
    m_requests.append(path);
    const auto found = m_routes.constFind(path);
    if (found == m_routes.constEnd()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    if (found->hang)
        return;
    QByteArray head = "HTTP/1.1 " + found->status + "\r\nConnection: close\r\n";
    if (found->sendLength)
        head += "Content-Length: " + QByteArray::number(found->body.size()) + "\r\n";
    socket->write(head + "\r\n" + found->body);
    socket->disconnectFromHost();
}
