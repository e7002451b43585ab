#include "results/DQExistenceCheck.h"

#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "platform/DQBackground.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"
#include "results/DQQLDataSource.h"
#include "selection/DQSelectingController.h"

#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

// One pass: the members to test, fixed on the main thread before the thread starts; the thread only
// reads the paths and writes `exists`, which the main thread reads after the hand-back.
struct DQExistenceCheck::Run
{
    struct Member
    {
        std::shared_ptr<DQFile> file;
        QString path;
        bool exists = true;
    };
    struct GroupMembers
    {
        std::shared_ptr<DQGroup> group;
        std::vector<Member> members;
    };
    std::vector<GroupMembers> groups;
    bool timedOut = false; // main thread only
    bool answered = false; // main thread only
};

DQExistenceCheck::DQExistenceCheck(DQSelectingController *selectingController, QObject *parent)
    : QObject(parent), m_selectingController(selectingController), m_exists(&DQExistenceCheck::isThere)
{}

bool DQExistenceCheck::isThere(const QString &path)
{
    struct stat status;
    if (::lstat(DQPath::toNative(path).constData(), &status) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

// A thread still out holds only its run, never this object.
DQExistenceCheck::~DQExistenceCheck() = default;

void DQExistenceCheck::setExistsFunction(ExistsFunction exists)
{
    m_exists = std::move(exists);
}

void DQExistenceCheck::checkVisibleFilesExistence(const Groups &groups, const DQQLDataSource *dataSource)
{
    if (dataSource && dataSource->ready())
        return;
    checkVisibleFilesExistenceWithoutValidation(groups);
}

void DQExistenceCheck::checkVisibleFilesExistenceWithoutValidation(const Groups &groups)
{
    if (!m_inFlight) {
        start(groups);
        return;
    }
    if (m_inFlight->timedOut) {
        answerUnknownLater();
        return;
    }
    // A request that was already waiting is answered by this newer one, which covers what is shown now.
    if (m_pending)
        answerUnknownLater();
    m_pending = std::make_unique<Groups>(groups);
}

void DQExistenceCheck::answerUnknownLater()
{
    // Queued, so a caller never hears the answer before its call returned, as with a real run.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT existenceChecked(false); }, Qt::QueuedConnection);
}

void DQExistenceCheck::start(const Groups &groups)
{
    auto run = std::make_shared<Run>();
    run->groups.reserve(groups.size());
    for (const std::shared_ptr<DQGroup> &group : groups) {
        if (group)
            run->groups.push_back({group, {}});
    }
    m_inFlight = run;

    QPointer<DQExistenceCheck> self(this);
    QTimer::singleShot(m_timeBoundMs, this, [this, run] { timeOut(run); });
    // The members and their paths are gathered on the thread too: with every group of a large
    // scan selected they are tens of thousands, too many to name on the main thread.
    DQBackground::startDetachedThread(QStringLiteral("Existence check"), [run, self, exists = m_exists] {
        for (Run::GroupMembers &entry : run->groups) {
            for (const std::shared_ptr<DQFile> &file : entry.group->childrenSnapshot()) {
                if (file && !file->wasRemoved())
                    entry.members.push_back({file, file->path(), true});
            }
            for (Run::Member &member : entry.members)
                member.exists = exists(member.path);
        }
        DQMainThread::runAsync([run, self] {
            if (self)
                self->finish(run);
        });
    });
}

void DQExistenceCheck::timeOut(const std::shared_ptr<Run> &run)
{
    if (run->answered)
        return;
    run->timedOut = true;
    run->answered = true;
    Q_EMIT existenceChecked(false);
    // The thread is stuck on the file system; what waited for it gets no fresher answer.
    if (m_pending) {
        m_pending.reset();
        Q_EMIT existenceChecked(false);
    }
}

void DQExistenceCheck::finish(const std::shared_ptr<Run> &run)
{
    if (m_inFlight == run)
        m_inFlight.reset();
    if (!run->answered) {
        run->answered = true;
        apply(*run);
        Q_EMIT existenceChecked(true);
    }
    if (m_pending && !m_inFlight) {
        const std::unique_ptr<Groups> pending = std::move(m_pending);
        start(*pending);
    }
}

void DQExistenceCheck::apply(const Run &run)
{
    for (const Run::GroupMembers &entry : run.groups) {
        bool wentMissing = false;
        for (const Run::Member &member : entry.members) {
            // The collector may have taken the file while the thread was out: its mark is final.
            if (member.file->wasRemoved())
                continue;
            const bool wasMissing = member.file->wasRemovedOutside();
            member.file->setWasRemovedOutside(!member.exists);
            wentMissing = wentMissing || (!wasMissing && !member.exists);
        }
        if (wentMissing && m_selectingController)
            m_selectingController->deselectGroup(entry.group);
    }
}
