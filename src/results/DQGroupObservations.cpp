#include "results/DQGroupObservations.h"

#include "engine/DQGroup.h"

namespace {
const QString markedCountKey = QStringLiteral("filesToRemoveCount");
} // namespace

DQGroupObservations::DQGroupObservations(QObject *context, Handler handler)
    : m_context(context), m_handler(std::move(handler))
{}

DQGroupObservations::~DQGroupObservations()
{
    clear();
}

void DQGroupObservations::observe(const std::shared_ptr<DQGroup> &group)
{
    if (!group)
        return;
    const DQGroup *key = group.get();
    const auto known = m_observed.constFind(key);
    // A group gone since may have left its address to a new one.
    if (known != m_observed.constEnd() && !known->group.expired())
        return;
    // The capture is two pointers, small enough for std::function to keep without allocating.
    const DQObservable::ObservationId id =
        group->addObserver(markedCountKey, m_context, [this, key](DQChangePhase phase, const QString &) {
            if (phase == DQChangePhase::DidChange)
                m_handler(*key);
        });
    m_observed.insert(key, {group, id});
}

void DQGroupObservations::clear()
{
    for (const Observation &observation : std::as_const(m_observed)) {
        if (const std::shared_ptr<DQGroup> group = observation.group.lock())
            group->removeObserver(observation.id);
    }
    m_observed.clear();
}
