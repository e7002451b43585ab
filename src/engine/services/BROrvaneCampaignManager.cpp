/*
 * Resolves one short identifier from a bundled file or, failing that, from the settings store, and
 * caches it behind a mutex. campaignString() asks campaignFromFile() first, then the saved
 * default, and keeps the first non-null result; campaignParameter() and saveCampaign() both build
 * on it. Text from either source must pass isSafeCampaign() before it is kept.
 */
#include "engine/services/BROrvaneCampaignManager.h"

#include "engine/services/DQStringAdditions.h"
#include "platform/DQBundle.h"
#include "platform/DQUserDefaults.h"

#include <QFile>
#include <QMutexLocker>

namespace {

const QString campaignKey = QStringLiteral("OVCampaign");

// An identifier and the blank lines around it fit easily; a larger file is not a campaign file.
constexpr qint64 maximumFileSize = 4096;

QString readCampaignFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte over the limit tells a file of exactly 4096 bytes, which is accepted,
    // from a longer one, without loading the whole of it.
    const QByteArray data = file.read(maximumFileSize + 1);
    if (data.size() > maximumFileSize)
        return {};
    const QString campaign = DQStringAdditions::trimWhiteSpace(QString::fromUtf8(data));
    return BROrvaneCampaignManager::isSafeCampaign(campaign) ? campaign : QString();
}

} // namespace

BROrvaneCampaignManager &BROrvaneCampaignManager::sharedInstance()
{
    static BROrvaneCampaignManager *const manager = new BROrvaneCampaignManager(
        DQUserDefaults::standard(), DQBundle::pathForResource(QStringLiteral("campaign"), {}));
    return *manager;
}

std::unique_ptr<BROrvaneCampaignManager> BROrvaneCampaignManager::createForTesting(DQUserDefaults &defaults,
                                                                                   const QString &campaignFilePath)
{
    return std::unique_ptr<BROrvaneCampaignManager>(new BROrvaneCampaignManager(defaults, campaignFilePath));
}

BROrvaneCampaignManager::BROrvaneCampaignManager(DQUserDefaults &defaults, const QString &campaignFilePath)
    : m_defaults(defaults), m_campaignFilePath(campaignFilePath)
{}

bool BROrvaneCampaignManager::isSafeCampaign(const QString &campaign)
{
    if (campaign.isEmpty() || campaign.size() > kMaximumCampaignLength)
        return false;
    for (const QChar c : campaign) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                             c == u'.' || c == u'_' || c == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

QString BROrvaneCampaignManager::campaignFromFile()
{
    QMutexLocker locker(&m_mutex);
    // The optional separates "not read yet" from "read, but nothing usable", so a missing file is
    // not tried again.
    if (!m_fileCampaign)
        m_fileCampaign = readCampaignFile(m_campaignFilePath);
    return *m_fileCampaign;
}

QString BROrvaneCampaignManager::campaignString()
{
    {
        // This lock must end before campaignFromFile(), which takes the same non-recursive mutex
        // and would deadlock.
        QMutexLocker locker(&m_mutex);
        if (!m_campaignString.isNull())
            return m_campaignString;
    }
    QString campaign = campaignFromFile();
    if (campaign.isNull()) {
        const QString saved = m_defaults.stringForKey(campaignKey);
        if (isSafeCampaign(saved))
            campaign = saved;
    }
    QMutexLocker locker(&m_mutex);
    // Another thread may have finished its lookup while the mutex was free; its result stands, so
    // callers agree.
    if (m_campaignString.isNull())
        m_campaignString = campaign;
    return m_campaignString;
}

QString BROrvaneCampaignManager::campaignParameter()
{
    const QString campaign = campaignString();
    // The accepted characters have no special meaning in a URL, so no encoding is needed.
    return campaign.isNull() ? QString() : QStringLiteral("&ovc=") + campaign;
}

void BROrvaneCampaignManager::saveCampaign()
{
    const QString campaign = campaignString();
    if (campaign.isNull())
        return;
    m_defaults.setString(campaignKey, campaign);
    m_defaults.synchronize();
}
