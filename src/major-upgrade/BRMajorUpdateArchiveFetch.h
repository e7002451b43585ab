#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class BRMajorUpdateDownload;
class QNetworkAccessManager;

// One archive of the offer fetched and proved: the archive itself, then its detached signature
// (the archive's address with ".sig" after its path, saved beside it), then the check of the one
// against the other. Only a verified archive is handed on, so nothing the maker did not sign is
// ever unpacked. Main thread.
class BRMajorUpdateArchiveFetch : public QObject
{
    Q_OBJECT

public:
    static const QString SignatureSuffix; // ".sig"
    // A signature is 64 bytes; a file much larger is not one.
    static constexpr qint64 MaximumSignatureSize = 4096;

    using AddressCheck = std::function<bool(const QUrl &url)>;
    using Verifier = std::function<void(const QString &file, const QByteArray &signature, QObject *context,
                                        std::function<void(bool valid, const QString &why)> done)>;

    BRMajorUpdateArchiveFetch(QNetworkAccessManager *network, AddressCheck isAllowedAddress, Verifier verify,
                              const QUrl &url, const QString &archivePath, QObject *parent = nullptr);
    ~BRMajorUpdateArchiveFetch() override;

    QUrl url() const { return m_url; }
    QString archivePath() const { return m_archivePath; }
    static QUrl signatureUrl(const QUrl &archive);

    // Starts the archive's download; false, with nothing sent, when the address is not allowed or
    // the file cannot be written.
    bool start();
    // Stops wherever it is; nothing more is reported.
    void cancel();

Q_SIGNALS:
    // Of the archive's download.
    void began();
    void receivedResponse(qint64 expectedLength);
    void receivedData(qint64 length);
    // The archive could not be downloaded.
    void failed(const QString &description, const QUrl &url);
    // The archive came but its signature is missing or does not match.
    void refused(const QString &why);
    void verified(const QString &archivePath);

private:
    void archiveArrived();
    void fetchSignature();
    void signatureArrived(const QString &signatureFile);

    QNetworkAccessManager *m_network;
    AddressCheck m_isAllowedAddress;
    Verifier m_verify;
    QUrl m_url;
    QString m_archivePath;
    QPointer<BRMajorUpdateDownload> m_download;
    bool m_cancelled = false;
};
