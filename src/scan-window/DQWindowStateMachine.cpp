/*
 * Stores whichever state it is given, without checking the transition, announces it, and answers
 * the menu checks from that stored value.
 */
#include "scan-window/DQWindowStateMachine.h"

#include <QHash>

DQWindowStateMachine::DQWindowStateMachine(QObject *parent) : QObject(parent) {}

void DQWindowStateMachine::setState(DQWindowState state)
{
    // Stored before the signal, so a directly connected slot that calls state() already reads the
    // new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}

QString DQWindowStateMachine::screenName(DQWindowState state)
{
    static const QHash<DQWindowState, QString> screens{
        {DQWindowStateDropZone, QStringLiteral("Add Items")},
        {DQWindowStateScanningWithFound, QStringLiteral("Scan Progress")},
        {DQWindowStateDuplicatesFound, QStringLiteral("Scan Complete")},
        {DQWindowStateNothingFound, QStringLiteral("Scan Complete")},
        {DQWindowStateResultsShown, QStringLiteral("Detailed Results")},
        {DQWindowStateCollectorOpen, QStringLiteral("Summary")},
        {DQWindowStateCleanupComplete, QStringLiteral("Cleanup Complete")},
    };
    // A state missing from the table yields a null QString, QHash's default value.
    return screens.value(state);
}

bool DQWindowStateMachine::validateAutoCollectItem() const
{
    return m_state == DQWindowStateResultsShown;
}

bool DQWindowStateMachine::validateShowCollectorItem(bool collectorNotEmpty) const
{
    // Relies on the enum's numeric order: 0 to 6 and 9 are refused, while 7, 8 and 10 depend on
    // collectorNotEmpty.
    if (m_state < DQWindowStateResultsShown || m_state == DQWindowStateRemoving)
        return false;
    return collectorNotEmpty;
}

bool DQWindowStateMachine::validatePutAllBackItem() const
{
    return m_state == DQWindowStateResultsShown || m_state == DQWindowStateCollectorOpen;
}
