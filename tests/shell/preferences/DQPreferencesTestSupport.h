#pragma once

#include "engine/DQIgnoreList.h"
#include "engine/services/BRABTester.h"
#include "engine/services/BROrvaneCampaignManager.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQUserDefaults.h"
#include "shell/DQSchedulePeriod.h"
#include "shell/preferences/DQPreferencesAlert.h"
#include "shell/preferences/DQPreferencesServices.h"
#include "shell/preferences/DQPreferencesWindow.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <memory>

// Settings, exclusion rules and the recorders of what the preferences send out, all private to
// one test.
struct DQPreferencesTestEnvironment
{
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("config/defaults.plist"))};
    std::unique_ptr<BRABTester> tester = BRABTester::createForTesting(defaults);
    std::unique_ptr<BROrvaneCampaignManager> campaigns =
        BROrvaneCampaignManager::createForTesting(defaults, tree.filePath(QStringLiteral("no-campaign")));
    std::unique_ptr<DQPreferences> preferences = DQPreferences::createForTesting(defaults, *tester, *campaigns);
    std::unique_ptr<DQIgnoreList> ignoreList =
        std::make_unique<DQIgnoreList>(defaults, DQIgnoreList::bundledResourcePath());

    QList<QVariantMap> events;
    QStringList views;
    QList<quint64> scheduledOptions;
    bool tracking = true;

    DQPreferencesServices services()
    {
        DQPreferencesServices made;
        made.defaults = &defaults;
        made.preferences = preferences.get();
        made.ignoreList = ignoreList.get();
        made.setSchedulePeriod = [this](std::shared_ptr<const DQSchedulePeriod> period) {
            scheduledOptions.append(period->option());
        };
        made.isTrackingEnabled = [this] { return tracking; };
        made.setTrackingEnabled = [this](bool enabled) { tracking = enabled; };
        made.trackEvent = [this](const QVariantMap &parameters) { events.append(parameters); };
        made.trackView = [this](const QString &screen) { views.append(screen); };
        return made;
    }

    // The "el" of every event, in order.
    QStringList eventLabels() const
    {
        QStringList labels;
        for (const QVariantMap &event : events)
            labels.append(event.value(QStringLiteral("el")).toString());
        return labels;
    }

    // The lists as a fresh reader of the settings file finds them: what survives a crash.
    QVariantMap savedIgnoreList()
    {
        defaults.synchronize();
        DQUserDefaults reread(defaults.filePath());
        return reread.dictionaryForKey(QStringLiteral("IgnoreList"));
    }
};

namespace dqtest {

inline QMessageBox *attachedAlert(DQPreferencesWindow *window)
{
    return qobject_cast<QMessageBox *>(window->attachedSheet());
}

// Answers the sheet shown with its default (Restore, Add Anyway, ...) or alternate button.
inline bool answerAlert(DQPreferencesWindow *window, bool defaultButton)
{
    QMessageBox *alert = attachedAlert(window);
    if (!alert)
        return false;
    auto *button = alert->findChild<QAbstractButton *>(defaultButton ? DQPreferencesAlert::DefaultButtonName
                                                                     : DQPreferencesAlert::AlternateButtonName);
    if (!button)
        return false;
    button->click();
    return true;
}

// A drag of these files.
inline std::unique_ptr<QMimeData> dragOf(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// What a drop through the window system does to a table's viewport: enter, move, drop. True when
// the drop was taken.
inline bool dropOnto(QAbstractItemView *table, const QPoint &at, QMimeData *data)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
    return drop.isAccepted();
}

} // namespace dqtest
