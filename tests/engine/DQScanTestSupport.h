#pragma once

#include "engine/DQDuplicatesController.h"
#include "engine/DQDuplicatesLocator.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "platform/DQNotificationCenter.h"
#include "support/TestSupport.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

// Whole scans, for the tests of the scan driver and of what scans find on awkward trees.
namespace dqscantest {

// Everything one locator posts, in order, with the thread it came on.
class ScanRecorder
{
public:
    explicit ScanRecorder(const std::shared_ptr<DQDuplicatesLocator> &locator)
        : m_sender(static_cast<const void *>(locator.get()))
    {
        m_id = DQNotificationCenter::defaultCenter().addObserver(
            QString(), m_sender, nullptr, [this](const DQNotification &notification) {
                std::function<void(const DQNotification &)> hook;
                {
                    std::lock_guard lock(m_mutex);
                    m_names.append(notification.name);
                    if (notification.name == DQDuplicatesLocator::progressUpdatedNotification())
                        m_progress.append(notification.object.toDouble());
                    hook = m_hook;
                }
                if (hook)
                    hook(notification);
            });
    }
    ~ScanRecorder() { DQNotificationCenter::defaultCenter().removeObserver(m_id); }

    // Called on the posting thread for every notification, after it was recorded.
    void setHook(std::function<void(const DQNotification &)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    QList<double> progress() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    bool saw(const QString &name) const { return names().contains(name); }
    int count(const QString &name) const { return int(names().count(name)); }

private:
    const void *m_sender;
    DQNotificationCenter::ObserverId m_id = 0;
    mutable std::mutex m_mutex;
    QStringList m_names;
    QList<double> m_progress;
    std::function<void(const DQNotification &)> m_hook;
};

// Waits until the worker let go of the locator: only the test holds it then.
inline bool waitUntilDone(const std::shared_ptr<DQDuplicatesLocator> &locator)
{
    using namespace std::chrono_literals;
    return dqtest::spinUntil([&locator] { return locator.use_count() == 1; }, 20s);
}

// A full scan that must end with "scanFinished".
inline std::shared_ptr<DQDuplicatesController> scanned(const QStringList &roots)
{
    const auto locator = DQDuplicatesLocator::create();
    const ScanRecorder recorder(locator);
    EXPECT_TRUE(locator->scanPaths(roots));
    EXPECT_TRUE(waitUntilDone(locator));
    EXPECT_EQ(recorder.count(DQDuplicatesLocator::scanFinishedNotification()), 1);
    EXPECT_EQ(locator->state(), DQScanStateIdle);
    return locator->duplicatesController();
}

// Each group as the sorted list of its members' paths relative to below.
inline QList<QStringList> groupsOf(const DQDuplicatesController &store, const QString &below)
{
    QList<QStringList> groups;
    for (const std::shared_ptr<DQGroup> &group : store.allDuplicatesGroups()) {
        QStringList members;
        for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot())
            members.append(member->path().mid(below.size() + 1));
        members.sort();
        groups.append(members);
    }
    return groups;
}

} // namespace dqscantest
