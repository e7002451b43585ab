/*
 * Chains two downloads and a check: start() fetches the archive, archiveArrived() moves on to
 * fetchSignature(), and signatureArrived() hands both to the verifier. m_download points at
 * whichever transfer is running and is null between and after them. Failure of the archive is
 * reported through failed(), while trouble with the signature ends in refused().
 */
#include "major-upgrade/BRMajorUpdateArchiveFetch.h"

#include "major-upgrade/BRMajorUpdateDownload.h"
#include "platform/DQLog.h"

#include <QFile>

const QString BRMajorUpdateArchiveFetch::SignatureSuffix = QStringLiteral(".sig");

BRMajorUpdateArchiveFetch::BRMajorUpdateArchiveFetch(QNetworkAccessManager *network, AddressCheck isAllowedAddress,
                                                     Verifier verify, const QUrl &url, const QString &archivePath,
                                                     QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_isAllowedAddress(std::move(isAllowedAddress))
    , m_verify(std::move(verify))
    , m_url(url)
    , m_archivePath(archivePath)
{}

BRMajorUpdateArchiveFetch::~BRMajorUpdateArchiveFetch()
{
    cancel();
}

QUrl BRMajorUpdateArchiveFetch::signatureUrl(const QUrl &archive)
{
    QUrl url = archive;
    url.setPath(archive.path() + SignatureSuffix);
    return url;
}

bool BRMajorUpdateArchiveFetch::start()
{
    if (m_download || !m_url.isValid() || !m_isAllowedAddress(m_url))
        return false;
    auto *download = new BRMajorUpdateDownload(m_network, m_url, m_archivePath, this);
    connect(download, &BRMajorUpdateDownload::began, this, &BRMajorUpdateArchiveFetch::began);
    connect(download, &BRMajorUpdateDownload::receivedResponse, this, &BRMajorUpdateArchiveFetch::receivedResponse);
    connect(download, &BRMajorUpdateDownload::receivedData, this, &BRMajorUpdateArchiveFetch::receivedData);
    connect(download, &BRMajorUpdateDownload::failed, this, &BRMajorUpdateArchiveFetch::failed);
    connect(download, &BRMajorUpdateDownload::finished, this, &BRMajorUpdateArchiveFetch::archiveArrived);
    // Stored before start(), which emits began() before it returns: a slot that calls cancel()
    // from there must find the transfer.
    m_download = download;
    if (!download->start()) {
        // Nothing is running yet, so a direct delete will do. It also clears the QPointer, so
        // start() can be tried again.
        delete download;
        return false;
    }
    return true;
}

void BRMajorUpdateArchiveFetch::cancel()
{
    // Needed even with no transfer running: during verification there is nothing to abort, and
    // this flag is what silences the verifier's answer.
    m_cancelled = true;
    if (m_download) {
        m_download->disconnect(this);
        m_download->cancel();
        m_download->deleteLater();
        m_download = nullptr;
    }
}

void BRMajorUpdateArchiveFetch::archiveArrived()
{
    if (m_download)
        m_download->deleteLater();
    m_download = nullptr;
    fetchSignature();
}

void BRMajorUpdateArchiveFetch::fetchSignature()
{
    const QUrl signature = signatureUrl(m_url);
    const QString file = m_archivePath + SignatureSuffix;
    // If the new signature cannot be fetched, one left by an earlier run must not stay beside the
    // new archive.
    QFile::remove(file);
    if (!m_isAllowedAddress(signature)) {
        signatureArrived(QString());
        return;
    }
    auto *download = new BRMajorUpdateDownload(m_network, signature, file, this);
    // A failed signature download is logged and passed on as an empty path, so listeners get
    // refused() and not failed().
    connect(download, &BRMajorUpdateDownload::failed, this, [this](const QString &description, const QUrl &url) {
        DQLog::format(QStringLiteral("Download failed! Error - %@ %@"), description, url.toString());
        signatureArrived(QString());
    });
    connect(download, &BRMajorUpdateDownload::finished, this, [this, file] { signatureArrived(file); });
    m_download = download;
    if (!download->start())
        signatureArrived(QString());
}

void BRMajorUpdateArchiveFetch::signatureArrived(const QString &signatureFile)
{
    // This may run inside a signal of that very download, so deletion waits for the event loop.
    if (m_download)
        m_download->deleteLater();
    m_download = nullptr;
    QByteArray signature;
    QFile file(signatureFile);
    // A file of exactly 4096 bytes is still read; one of 4097, an unreadable one and an empty one
    // all count as no signature.
    if (!signatureFile.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= MaximumSignatureSize)
        signature = file.readAll();
    if (signature.isEmpty()) {
        Q_EMIT refused(QStringLiteral("no signature"));
        return;
    }
    // The answer may come after this object is gone, so the callback holds a guarded pointer and
    // tests it before touching any member.
    QPointer<BRMajorUpdateArchiveFetch> self(this);
    m_verify(m_archivePath, signature, this, [self](bool valid, const QString &why) {
        if (!self || self->m_cancelled)
            return;
        if (valid)
            Q_EMIT self->verified(self->m_archivePath);
        else
            Q_EMIT self->refused(why);
    });
}
