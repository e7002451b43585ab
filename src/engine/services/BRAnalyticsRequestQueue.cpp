/*
 * Sends queued hits one at a time, in order, as GET requests. Enqueueing starts a request if none
 * is running, and each completion starts the next, so m_current doubles as the busy flag. A
 * request's finished callback runs whether it was sent, dropped or had an unusable address.
 */
#include "engine/services/BRAnalyticsRequestQueue.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

BRAnalyticsRequestQueue::BRAnalyticsRequestQueue(Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock))
{}

// Disconnects before aborting because abort() emits finished, which would otherwise run
// currentFinished() and its callback from inside the destructor.
BRAnalyticsRequestQueue::~BRAnalyticsRequestQueue()
{
    clear();
    if (m_current) {
        m_current->disconnect(this);
        m_current->abort();
    }
    if (m_currentFinished)
        m_currentFinished();
}

void BRAnalyticsRequestQueue::enqueue(Request request)
{
    m_waiting.push_back(std::move(request));
    sendNext();
}

// Empties the queue before running callbacks, so one that enqueues again doesn't alter the
// container being looped over. The request in flight is left alone.
void BRAnalyticsRequestQueue::clear()
{
    std::deque<Request> dropped;
    dropped.swap(m_waiting);
    for (Request &request : dropped) {
        if (request.finished)
            request.finished();
    }
}

// A hit queued 2.5 seconds ago gives "&qt=2500"; a clock set back gives 0 instead of a negative
// age. The leading "&" relies on the address already having a query.
QString BRAnalyticsRequestQueue::queueTimeParameter(const QDateTime &queuedAt, const QDateTime &now)
{
    return QStringLiteral("&qt=%1").arg(std::max<qint64>(0, queuedAt.msecsTo(now)));
}

// Loops again only after an invalid address; a started request sets m_current and ends the loop.
void BRAnalyticsRequestQueue::sendNext()
{
    while (!m_current && !m_waiting.empty()) {
        Request request = std::move(m_waiting.front());
        m_waiting.pop_front();

        QString text = request.url;
        if (request.queuedAt.isValid())
            text += queueTimeParameter(request.queuedAt, m_clock());
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            // A hit we cannot even address fails silently, like one the network refused.
            if (request.finished)
                request.finished();
            continue;
        }

        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkRequest networkRequest(url);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        networkRequest.setTransferTimeout(kTimeoutMilliseconds);
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);

        m_sending.store(true);
        m_currentFinished = std::move(request.finished);
        m_current = m_network->get(networkRequest);
        connect(m_current, &QNetworkReply::finished, this, &BRAnalyticsRequestQueue::currentFinished);
    }
}

// Clears m_current before the callback, so a hit enqueued from there can start at once; the
// closing sendNext() then finds the queue busy and does nothing. The reply is deleted later
// because its own signal is still being delivered.
void BRAnalyticsRequestQueue::currentFinished()
{
    if (m_current)
        m_current->deleteLater();
    m_current = nullptr;
    m_sending.store(false);
    if (auto finished = std::exchange(m_currentFinished, {}))
        finished();
    sendNext();
}
