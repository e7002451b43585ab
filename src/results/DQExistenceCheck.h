#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DQGroup;
class DQQLDataSource;
class DQSelectingController;

// Finds the members of the shown groups that vanished from disk since the scan, marks them
// wasRemovedOutside and unmarks the groups they were in; a member that is back is simply no longer
// missing (its marks stay as they are). Members the collector removed are never tested again.
//
// The paths are tested on a thread of their own, since a stale network mount can block a stat for
// minutes, and the answer is applied on the main thread. A run that does not answer within the time
// bound counts as "unknown" and changes nothing. At most one test thread is out at a time: while a
// timed-out one is still stuck, further checks answer "unknown" at once instead of piling up threads
// on the same mount; while one is merely running, the newest request waits for it.
//
// Main thread only. The selecting controller is not owned and must outlive this object.
class DQExistenceCheck : public QObject
{
    Q_OBJECT

public:
    // Whether something is at the path (not following a final symbolic link). Called off the main thread.
    using ExistsFunction = std::function<bool(const QString &path)>;
    using Groups = QList<std::shared_ptr<DQGroup>>;

    explicit DQExistenceCheck(DQSelectingController *selectingController, QObject *parent = nullptr);
    ~DQExistenceCheck() override;

    // The default test: false only when the system says nothing is there (ENOENT, ENOTDIR). A path
    // it cannot answer for (EIO from a flaky mount, EACCES) counts as there, so an error never unmarks.
    static bool isThere(const QString &path);

    // For tests: a file system that hangs, or one with a chosen answer.
    void setExistsFunction(ExistsFunction exists);
    int timeBound() const { return m_timeBoundMs; }
    void setTimeBound(int milliseconds) { m_timeBoundMs = milliseconds; }

    // On activation: skipped (no answer at all) while the data source has the preview, as the
    // collector's list then covers the files shown.
    void checkVisibleFilesExistence(const Groups &groups, const DQQLDataSource *dataSource);
    // After the collector removed files, and for newly selected groups: always.
    void checkVisibleFilesExistenceWithoutValidation(const Groups &groups);

    // True while a test thread has not come back.
    bool isRunning() const { return static_cast<bool>(m_inFlight); }

Q_SIGNALS:
    // After every requested check: known is false when it timed out and changed nothing. The
    // preview is to be brought up to date here.
    void existenceChecked(bool known);

private:
    struct Run;

    void start(const Groups &groups);
    void finish(const std::shared_ptr<Run> &run);
    void timeOut(const std::shared_ptr<Run> &run);
    void apply(const Run &run);
    void answerUnknownLater();

    DQSelectingController *m_selectingController;
    ExistsFunction m_exists;
    int m_timeBoundMs = 3000;
    std::shared_ptr<Run> m_inFlight;
    std::unique_ptr<Groups> m_pending;
};
