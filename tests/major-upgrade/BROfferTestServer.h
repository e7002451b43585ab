#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on the loopback interface for the offer's downloads: each path answers a
// body (with or without a Content-Length), a status, or nothing at all (the request hangs until
// the client gives up). Every request path is recorded.
class BROfferTestServer
{
public:
    struct Route
    {
        QByteArray body;
        QByteArray status = "200 OK";
        bool sendLength = true;
        bool hang = false;
    };

    BROfferTestServer();
    ~BROfferTestServer();

    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &path) const;
    void route(const QString &path, const Route &route) { m_routes.insert(path, route); }
    void serve(const QString &path, const QByteArray &body) { route(path, Route{body}); }
    QList<QString> requests() const { return m_requests; }
    int requestCount(const QString &path) const { return int(m_requests.count(path)); }

private:
    void read(QTcpSocket *socket);

    QObject m_context;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, Route> m_routes;
    QList<QString> m_requests;
};
