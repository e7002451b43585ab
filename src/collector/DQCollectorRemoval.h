#pragma once

#include "collector/DQRemovalHost.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DQCollectorOverlay;
class DQCollectorViewController;
class DQDuplicatesController;
class DQFile;
class DQJunkWindow;
class DQRemovalEngine;
class QWidget;

// The collector's side of a removal run: the Remove / Stop command, which starts and stops the
// removal engine, and what the engine reports as it goes, shown on the collector's views: the list
// sinking into the shredder step by step, the marked totals going down, the failed files gathered
// for the summary, the falling shreds' window and the library applications' wait notices. The run's
// end goes to the collector's summary. Main thread only.
class DQCollectorRemoval : public QObject, public DQRemovalHost
{
    Q_OBJECT

public:
    static constexpr int kRemovalMoveMs = 200;
    static constexpr int kFinalSlideMs = 500;
    static constexpr int kNoticeHideDelayMs = 1500;
    static constexpr int kButtonReenableMs = 100;

    DQCollectorRemoval(DQCollectorViewController *collector, std::shared_ptr<DQDuplicatesController> store);
    ~DQCollectorRemoval() override;

    // Remove (starts a run) or Stop (asks the running one to stop after the file in hand).
    void shreddList(QObject *sender);
    // Stops a running run; `idle` runs from the event loop once the engine has let go.
    void stopRemoval(std::function<void()> idle);

    bool shredInProgress() const { return m_shredInProgress; }
    void setShredInProgress(bool inProgress);
    QDateTime cleanStartDate() const { return m_cleanStartDate; }
    qint64 errorFilesCount() const { return m_errorFilesCount; }
    quint64 failedSize() const { return m_failedSize; }
    const QList<std::shared_ptr<DQFile>> &failedFiles() const { return m_failedFiles; }
    bool iPhotoWasLaunched() const { return m_iPhotoWasLaunched; }
    bool iTunesWasLaunched() const { return m_iTunesWasLaunched; }
    void setLibraryApplicationsLaunched(bool iPhoto, bool iTunes);

    // The move time shared by the list and the failed list, as the last step set it.
    int listMoveDurationMs() const { return m_listMoveMs; }
    void setListMoveDurationMs(int ms) { m_listMoveMs = ms; }
    // The list moves from where it is going down by `points`.
    void moveCollectorListDown(double points);
    // The failed list drops into the list's place.
    void layoutErrorsList();

    DQJunkWindow *junkWindow() const;
    void setupJunkChildWindow();
    void closeJunkWindow();

    // DQRemovalHost.
    void removalDidStart(double points, double nextMoveDuration) override;
    void removalDidStep() override;
    void removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed) override;
    void removalWillFinish() override;
    void removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped) override;
    void showLibraryNotice(bool photoLibrary) override;
    void hideLibraryNotice(bool photoLibrary) override;

Q_SIGNALS:
    void shredInProgressChanged(bool inProgress);
    // The run's end has been handed to the summary.
    void removalEnded();

private:
    DQCollectorOverlay *overlay() const;
    void lowerTotals(quint64 size);
    void fadeNotice(QWidget *notice, bool in);

    DQCollectorViewController *m_collector;
    std::unique_ptr<DQRemovalEngine> m_engine;
    QPointer<DQJunkWindow> m_junkWindow;
    bool m_shredInProgress = false;
    bool m_iPhotoWasLaunched = false;
    bool m_iTunesWasLaunched = false;
    qint64 m_errorFilesCount = 0;
    quint64 m_failedSize = 0;
    QList<std::shared_ptr<DQFile>> m_failedFiles;
    QDateTime m_cleanStartDate;
    int m_listMoveMs = 250;
};
