#pragma once

#include "platform/DQObservable.h"

#include <QHash>

#include <functional>
#include <memory>

class DQGroup;
class QObject;

// The groups whose published marks a results model listens for. The selecting controller publishes
// an operation's marks on the main thread as each touched group's "filesToRemoveCount" notice, and
// a model answers with dataChanged for that group's rows.
//
// A group is observed from the first time a view reads one of its rows, not when the row is made:
// a row nobody has read needs no dataChanged (it is read fresh when it comes into view), and an
// observation allocates, which a list of tens of thousands of groups should not pay for rows that
// never scroll into sight. Main thread only.
class DQGroupObservations
{
public:
    using Handler = std::function<void(const DQGroup &group)>;

    // The handler runs on the main thread after a group's did-change notice; context ends every
    // observation when it is destroyed.
    DQGroupObservations(QObject *context, Handler handler);
    ~DQGroupObservations();

    DQGroupObservations(const DQGroupObservations &) = delete;
    DQGroupObservations &operator=(const DQGroupObservations &) = delete;

    // Starts observing the group unless that is done already.
    void observe(const std::shared_ptr<DQGroup> &group);
    // Ends every observation (before a model reset, when the rows are made anew).
    void clear();
    qsizetype count() const { return m_observed.size(); }

private:
    struct Observation
    {
        std::weak_ptr<DQGroup> group;
        DQObservable::ObservationId id = 0;
    };

    QObject *m_context;
    Handler m_handler;
    QHash<const DQGroup *, Observation> m_observed;
};
