#pragma once

#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeType.h"
#include "engine/DQNotificationPoster.h"
#include "engine/DQSelectionType.h"
#include "platform/DQMainThread.h"
#include "platform/DQUserDefaults.h"
#include "selection/DQAutoselectLists.h"
#include "selection/DQLibraryRecordReader.h"
#include "selection/DQSelectingController.h"
#include "selection/DQSelectingControllerDelegate.h"
#include "selection/DQSelectingControllerDisplay.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Shared by the auto-selection tests: made-up members and groups in memory, made-up library
// records, and the user's lists set for one test.
namespace dqselectiontest {

using Items = std::vector<std::shared_ptr<DQFile>>;

inline std::shared_ptr<DQFile> makeFile(const QString &path, int type = DQNodeTypeDocument, quint64 sizeOnDisk = 4096)
{
    auto file = DQFile::create(path, QString(), sizeOnDisk, sizeOnDisk);
    file->setType(type);
    return file;
}

// A group holding the files, in order; the group's type follows its first typed member.
inline std::shared_ptr<DQGroup> groupOf(const Items &files)
{
    std::shared_ptr<DQGroup> group;
    for (const auto &file : files) {
        if (!group)
            group = DQGroup::create(file);
        else
            group->addFile(file);
    }
    return group;
}

// A typed folder for rootFolder (a library, an application).
inline std::shared_ptr<DQFolder> typedFolder(const QString &path, int type)
{
    auto folder = DQFolder::create(path, QString(), 0);
    folder->setType(type);
    return folder;
}

// A mark as an earlier operation left it.
inline void setMark(DQFile &file, int selectionType, bool marked)
{
    file.setNeedToRemove(marked);
    file.setSelectionType(selectionType);
}

// One letter per member for its state: '-' unmarked, 'A' automatic, 'W' weak, 'S' strong, 'M' manual
// (all marked), 'm' unmarked by hand, 'F' forbidden to remove (and unmarked).
inline QString statesOf(const Items &items)
{
    QString states;
    for (const auto &item : items) {
        QChar letter = QLatin1Char('?');
        if (!item->needToRemove()) {
            if (item->removeForbidden())
                letter = QLatin1Char('F');
            else if (item->selectionType() == DQSelectionTypeManual)
                letter = QLatin1Char('m');
            else
                letter = QLatin1Char('-');
        } else {
            switch (item->selectionType()) {
            case DQSelectionTypeAuto:
                letter = QLatin1Char('A');
                break;
            case DQSelectionTypeWeak:
                letter = QLatin1Char('W');
                break;
            case DQSelectionTypeStrong:
                letter = QLatin1Char('S');
                break;
            case DQSelectionTypeManual:
                letter = QLatin1Char('M');
                break;
            default:
                letter = QLatin1Char('x'); // marked without a type: never made by the selection
            }
        }
        states.append(letter);
    }
    return states;
}

// Applies a state string as statesOf writes it.
inline void applyStates(const Items &items, const QString &states)
{
    for (size_t index = 0; index < items.size() && index < size_t(states.size()); ++index) {
        DQFile &item = *items[index];
        switch (states.at(qsizetype(index)).toLatin1()) {
        case 'A':
            setMark(item, DQSelectionTypeAuto, true);
            break;
        case 'W':
            setMark(item, DQSelectionTypeWeak, true);
            break;
        case 'S':
            setMark(item, DQSelectionTypeStrong, true);
            break;
        case 'M':
            setMark(item, DQSelectionTypeManual, true);
            break;
        case 'm':
            setMark(item, DQSelectionTypeManual, false);
            break;
        case 'F':
            item.setRemoveForbidden(true);
            break;
        default:
            break;
        }
    }
}

// A made-up library record from "Key=value;Key=value"; values made of digits become numbers.
inline QVariantMap parseRecord(const char *text)
{
    QVariantMap record;
    const QStringList pairs = QString::fromUtf8(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const QString value = pair.section(QLatin1Char('='), 1);
        bool isNumber = false;
        const qint64 number = value.toLongLong(&isNumber);
        record.insert(pair.section(QLatin1Char('='), 0, 0), isNumber ? QVariant(number) : QVariant(value));
    }
    return record;
}

// Made-up library records, looked up by file, for as long as the object lives.
class FakeRecords
{
public:
    FakeRecords()
    {
        DQLibraryRecordReader::setReaderForTesting([this](const DQFile &file) {
            std::lock_guard lock(m_lock);
            return m_records.value(&file);
        });
    }
    ~FakeRecords() { DQLibraryRecordReader::setReaderForTesting({}); }
    FakeRecords(const FakeRecords &) = delete;
    FakeRecords &operator=(const FakeRecords &) = delete;

    void set(const DQFile &file, const QVariantMap &record)
    {
        std::lock_guard lock(m_lock);
        m_records.insert(&file, record);
    }

private:
    std::mutex m_lock;
    QHash<const DQFile *, QVariantMap> m_records;
};

// The user's always-select and never-select lists for one test, in the standard defaults (a private
// folder in the tests); the first-run entries are kept out.
class ListsScope
{
public:
    using Entry = std::pair<QString, int>; // path, DQAutoselectCategory

    explicit ListsScope(const std::vector<Entry> &entries = {})
    {
        DQUserDefaults &defaults = DQUserDefaults::standard();
        defaults.setBool(DQAutoselectLists::kDefaultSetKey, true);
        defaults.setBool(DQAutoselectLists::kMailDownloadsSetKey, true);
        set(entries);
    }
    ~ListsScope()
    {
        DQUserDefaults &defaults = DQUserDefaults::standard();
        defaults.removeObject(DQAutoselectLists::kAutoselectListKey);
        defaults.removeObject(DQAutoselectLists::kDefaultSetKey);
        defaults.removeObject(DQAutoselectLists::kMailDownloadsSetKey);
    }
    ListsScope(const ListsScope &) = delete;
    ListsScope &operator=(const ListsScope &) = delete;

    void set(const std::vector<Entry> &entries, const std::vector<bool> &enabled = {})
    {
        QVariantList list;
        for (size_t index = 0; index < entries.size(); ++index) {
            const bool on = index < enabled.size() ? bool(enabled[index]) : true;
            list.append(QVariantMap{{QStringLiteral("Path"), entries[index].first},
                                    {QStringLiteral("Category"), entries[index].second},
                                    {QStringLiteral("Enabled"), on}});
        }
        DQUserDefaults::standard().setObject(DQAutoselectLists::kAutoselectListKey, list);
    }
};

// Sums the deltas it receives and keeps every call.
class RecordingDisplay : public DQSelectingControllerDisplay
{
public:
    struct Call
    {
        qint64 size = 0;
        qint64 count = 0;
        bool withText = false;
        QString warning;
        QString details;
    };

    void shouldIncSelectedSize(qint64 size, qint64 andCount) override
    {
        record({size, andCount, false, QString(), QString()});
    }
    void shouldDisplayWarning(const QString &, const QString &) override {}
    void shouldIncSelectedSize(qint64 size, qint64 count, const QString &displayWarning,
                               const QString &details) override
    {
        record({size, count, true, displayWarning, details});
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_calls.clear();
    }
    qint64 totalSize() const
    {
        std::lock_guard lock(m_lock);
        return m_totalSize;
    }
    qint64 totalCount() const
    {
        std::lock_guard lock(m_lock);
        return m_totalCount;
    }
    void setTotals(qint64 size, qint64 count)
    {
        std::lock_guard lock(m_lock);
        m_totalSize = size;
        m_totalCount = count;
    }
    bool calledOnMainThread() const { return m_calledOnMainThread; }

private:
    void record(const Call &call)
    {
        m_calledOnMainThread = m_calledOnMainThread || DQMainThread::isMainThread();
        std::lock_guard lock(m_lock);
        m_calls.push_back(call);
        m_totalSize += call.size;
        m_totalCount += call.count;
    }

    mutable std::mutex m_lock;
    std::vector<Call> m_calls;
    qint64 m_totalSize = 0;
    qint64 m_totalCount = 0;
    std::atomic<bool> m_calledOnMainThread{false};
};

// Keeps the delegate's messages as text ("started", "finished", "failed <path>", "succeeded <path>")
// and how deeply batches nest (they must never overlap).
class RecordingDelegate : public DQSelectingControllerDelegate
{
public:
    void selectingDidStarted() override
    {
        const int depth = ++m_depth;
        m_maxDepth = std::max(m_maxDepth.load(), depth);
        append(QStringLiteral("started"));
    }
    void selectingDidFinished() override
    {
        --m_depth;
        append(QStringLiteral("finished"));
    }
    void selectingDidFailedForItem(const std::shared_ptr<DQFile> &item) override
    {
        append(QStringLiteral("failed ") + item->path());
        if (onFailed)
            onFailed(item);
    }
    void selectingDidSuccessedForItem(const std::shared_ptr<DQFile> &item) override
    {
        append(QStringLiteral("succeeded ") + item->path());
    }

    QStringList events() const
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_events.clear();
    }
    int maxDepth() const { return m_maxDepth; }
    bool calledOnMainThread() const { return m_calledOnMainThread; }

    // Called on the controller's queue when a manual mark is refused.
    std::function<void(const std::shared_ptr<DQFile> &)> onFailed;

private:
    void append(const QString &event)
    {
        m_calledOnMainThread = m_calledOnMainThread || DQMainThread::isMainThread();
        std::lock_guard lock(m_lock);
        m_events.append(event);
    }

    mutable std::mutex m_lock;
    QStringList m_events;
    std::atomic<int> m_depth{0};
    std::atomic<int> m_maxDepth{0};
    std::atomic<bool> m_calledOnMainThread{false};
};

// Registered as the notification poster while it lives; keeps the auto-select sizes asked for.
class RecordingPoster : public DQNotificationPoster
{
public:
    RecordingPoster() { DQNotificationPoster::setPoster(this); }
    ~RecordingPoster() override { DQNotificationPoster::setPoster(nullptr); }
    RecordingPoster(const RecordingPoster &) = delete;
    RecordingPoster &operator=(const RecordingPoster &) = delete;

    void postScanCompleteNotificationWithSize(quint64) override {}
    void postScanCompleteNotificationAndNothingFound() override {}
    void postCleanCompleteNotificationWithSize(quint64) override {}
    void postAutoSelectCompleteNotificationWithSize(quint64 size) override
    {
        std::lock_guard lock(m_lock);
        m_sizes.push_back(size);
    }

    std::vector<quint64> sizes() const
    {
        std::lock_guard lock(m_lock);
        return m_sizes;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_sizes.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<quint64> m_sizes;
};

// Waits, serving the main thread, until everything queued on the controller has run and the
// counts it published have reached the main thread.
inline bool settle(const DQSelectingController &controller)
{
    const bool idle = dqtest::spinUntil([&controller] { return !controller.isBusy(); });
    QCoreApplication::sendPostedEvents();
    return idle;
}

} // namespace dqselectiontest
