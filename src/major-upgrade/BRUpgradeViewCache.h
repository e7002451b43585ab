#pragma once

#include <QString>

// The cache of downloaded offer pages: one folder per localization ("en" the fallback), each
// holding the pages, unpacked from the page archive. It lives under the user's data folder and
// across launches, and is refilled only when the archive's address changes.
class BRUpgradeViewCache
{
public:
    static const QString PageName; // "standard.html"

    // The cache in `folder`; an empty folder means the user's: <XDG data>/Dupliqa/UpgradeView.
    explicit BRUpgradeViewCache(const QString &folder = QString());

    // The folder, made (private to the user) the first time it is asked for.
    QString folder() const;

    // Whether the archive at `viewURL` must be fetched: the web page is in use and the cache holds
    // another address's pages (or none).
    static bool needsRefresh(bool useWebPage, const QString &viewURL, const QString &cachedURL);

    // The offer page for the first of `localizations` (e.g. "de"), else the "en" one, else one at
    // the top of the cache; empty when that page is not there.
    QString pagePath(const QStringList &localizations) const;
    // The localizations the user prefers, language codes only, most wanted first.
    static QStringList preferredLocalizations();

    // Removes everything inside the folder (not the folder itself).
    bool clear() const;

private:
    QString m_folder;
};
