#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Sends analytics hits one after the other: the next request leaves only when the previous one has
// been answered (or has failed), so the collection service never sees two of ours at once and hits
// arrive in the order they were made. Replies and errors are ignored; a hit is never retried.
//
// Lives on one thread (the tracker's); call every member but isSending() there. The network access
// manager is made on first use, so it belongs to that thread too.
class BRAnalyticsRequestQueue : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    struct Request
    {
        QString url;        // complete, percent-encoded, except for the queue time
        QDateTime queuedAt; // valid for a hit that waited for the user's decision: "&qt=" is added when it leaves
        QString userAgent;
        std::function<void()> finished; // called once: answered, failed, refused or dropped
    };

    static constexpr int kTimeoutMilliseconds = 60000;

    explicit BRAnalyticsRequestQueue(Clock clock, QObject *parent = nullptr);
    ~BRAnalyticsRequestQueue() override;

    void enqueue(Request request);
    // Drops every request that has not left yet; the one in flight runs to its end.
    void clear();

    // A request is in flight. Safe from any thread.
    bool isSending() const { return m_sending.load(); }
    qsizetype waitingCount() const { return qsizetype(m_waiting.size()); }

    // The queue time text of a request queued at queuedAt and sent at now: whole milliseconds, never negative.
    static QString queueTimeParameter(const QDateTime &queuedAt, const QDateTime &now);

private:
    void sendNext();
    void currentFinished();

    Clock m_clock;
    QNetworkAccessManager *m_network = nullptr;
    std::deque<Request> m_waiting;
    QNetworkReply *m_current = nullptr;
    std::function<void()> m_currentFinished;
    std::atomic<bool> m_sending{false};
};
