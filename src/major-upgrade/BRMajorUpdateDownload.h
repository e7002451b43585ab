#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One download of the offer into a file: the page archive, the new version's archive, or the
// detached signature of either. Only https addresses are fetched (http only from this machine,
// which is what tests use); redirects never downgrade. Main thread.
class BRMajorUpdateDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int timeoutMilliseconds = 60000;

    BRMajorUpdateDownload(QNetworkAccessManager *network, const QUrl &url, const QString &filePath,
                          QObject *parent = nullptr);
    ~BRMajorUpdateDownload() override;

    QUrl url() const { return m_url; }
    QString filePath() const { return m_file.fileName(); }

    static bool isAllowedUrl(const QUrl &url);

    // Starts the transfer; false (and nothing sent) when the address is not allowed or the file
    // cannot be written.
    bool start();
    // Stops without a failure report.
    void cancel();

Q_SIGNALS:
    void began();
    // -1 when the server sends no length.
    void receivedResponse(qint64 expectedLength);
    void receivedData(qint64 length);
    void failed(const QString &description, const QUrl &url);
    void finished();

private:
    void readAvailable();
    void replyFinished();

    QNetworkAccessManager *m_network;
    QUrl m_url;
    QFile m_file;
    QPointer<QNetworkReply> m_reply;
    bool m_responded = false;
    bool m_cancelled = false;
};
