/*
 * Streams one network reply into a file as the data comes in. start() opens the file and sends the
 * request, readAvailable() writes each chunk, and replyFinished() takes the rest and reports the
 * result. m_reply doubles as the running state: once it is null, late calls return at once.
 */
#include "major-upgrade/BRMajorUpdateDownload.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

BRMajorUpdateDownload::BRMajorUpdateDownload(QNetworkAccessManager *network, const QUrl &url, const QString &filePath,
                                             QObject *parent)
    : QObject(parent), m_network(network), m_url(url), m_file(filePath)
{}

BRMajorUpdateDownload::~BRMajorUpdateDownload()
{
    cancel();
}

bool BRMajorUpdateDownload::isAllowedUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()));
}

bool BRMajorUpdateDownload::start()
{
    if (m_reply || !isAllowedUrl(m_url))
        return false;
    // Opened before the request is made, so an unwritable path costs no traffic. Truncating drops
    // whatever an earlier attempt left.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QNetworkRequest request(m_url);
    request.setTransferTimeout(timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &BRMajorUpdateDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &BRMajorUpdateDownload::replyFinished);
    Q_EMIT began();
    return true;
}

void BRMajorUpdateDownload::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // lead back into replyFinished().
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_file.close();
}

void BRMajorUpdateDownload::readAvailable()
{
    if (!m_reply)
        return;
    if (!m_responded) {
        m_responded = true;
        // Read with the first data or at the end, whichever comes first, so receivedResponse()
        // goes out once even for an empty body.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        Q_EMIT receivedResponse(length.isValid() ? length.toLongLong() : -1);
    }
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    if (m_file.write(data) != data.size()) {
        // A full disk: what we have is not the archive.
        const QString description = m_file.errorString();
        // The description is taken before this call because closing the file resets its error
        // text.
        cancel();
        m_cancelled = false;
        Q_EMIT failed(description, m_url);
        return;
    }
    Q_EMIT receivedData(data.size());
}

void BRMajorUpdateDownload::replyFinished()
{
    if (!m_reply)
        return;
    // Writes what arrived since the last readyRead. A failed write in there has already cancelled
    // and reported, hence the second test of m_reply.
    readAvailable();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Deletion waits for the event loop, so the reply can still be asked for its error below.
    reply->deleteLater();
    const bool flushed = m_file.flush();
    m_file.close();
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT failed(reply->errorString(), reply->url());
        return;
    }
    if (!flushed) {
        Q_EMIT failed(m_file.errorString(), m_url);
        return;
    }
    Q_EMIT finished();
}
