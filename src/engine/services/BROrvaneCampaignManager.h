#pragma once

#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

class DQUserDefaults;

// The promotion campaign this copy of the program was distributed with: the bundled text file
// "campaign", or else the identifier saved at an earlier launch ("OVCampaign"). Links to the maker's
// site carry it. Only a plain identifier is accepted, since it ends up in those links; any other
// content counts as no campaign. Safe from any thread.
class BROrvaneCampaignManager
{
public:
    static constexpr qsizetype kMaximumCampaignLength = 64;

    // The process's manager on the standard defaults and the bundled campaign file.
    static BROrvaneCampaignManager &sharedInstance();
    // A manager of its own on the given defaults and campaign file (which need not exist), for tests.
    static std::unique_ptr<BROrvaneCampaignManager> createForTesting(DQUserDefaults &defaults,
                                                                     const QString &campaignFilePath);

    BROrvaneCampaignManager(const BROrvaneCampaignManager &) = delete;
    BROrvaneCampaignManager &operator=(const BROrvaneCampaignManager &) = delete;

    // The campaign identifier; a null string when none is known. The file wins over the saved
    // default; a missing identifier is looked up again at the next call.
    QString campaignString();
    // The identifier the campaign file holds, trimmed; a null string when the file is missing,
    // unreadable or holds anything but a plain identifier. The file is read once.
    QString campaignFromFile();
    // "&ovc=" and the identifier when one is known, else the empty string.
    QString campaignParameter();
    // Stores a known identifier as "OVCampaign" and writes the defaults out, so it outlives a later
    // copy of the program that lacks the file.
    void saveCampaign();

    // Letters, digits, ".", "_" and "-", at least one and at most kMaximumCampaignLength.
    static bool isSafeCampaign(const QString &campaign);

private:
    BROrvaneCampaignManager(DQUserDefaults &defaults, const QString &campaignFilePath);

    DQUserDefaults &m_defaults;
    const QString m_campaignFilePath;

    QMutex m_mutex;                        // guards the two below
    std::optional<QString> m_fileCampaign; // set once the file was read; a null string when it gave none
    QString m_campaignString;
};
