#pragma once

#include "scan-window/DQWindowState.h"

#include <QObject>
#include <QString>

// The scan window's state and what each state allows: the screen each one shows (for the usage
// analytics), whether folders dropped on the application's icon are taken, whether the running
// scan's reports still change the window, and which results commands the menus offer. The scan
// window controller moves it from state to state as the scan goes; the collector and the removal
// will set 7 to 10. Main thread only.
class DQWindowStateMachine : public QObject
{
    Q_OBJECT

public:
    explicit DQWindowStateMachine(QObject *parent = nullptr);

    DQWindowState state() const { return m_state; }
    // Emits stateChanged, also when the state stays the same (the window reports it again).
    void setState(DQWindowState state);

    // The name of the screen a state shows; empty for those that name none (1, 5, 6, 9).
    static QString screenName(DQWindowState state);

    // Folders dropped on the application's icon are taken except while a scan runs.
    bool acceptsIconDrop() const { return !isScanningWindowState(m_state); }
    // The running scan's reports change the window only while it is shown scanning.
    bool followsScan() const { return isScanningWindowState(m_state); }
    // Before the results: leaving for a new scan needs no question.
    bool beforeResults() const { return m_state < DQWindowStateResultsShown; }
    // The results' commands as the menus validate them.
    bool validateAutoCollectItem() const;
    bool validateShowCollectorItem(bool collectorNotEmpty) const;
    bool validatePutAllBackItem() const;

Q_SIGNALS:
    void stateChanged(DQWindowState state);

private:
    DQWindowState m_state = DQWindowStateDropZone;
};
