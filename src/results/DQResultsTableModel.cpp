/*
 * Turns the store's paired change notices into one model reset: the will-change opens it, the
 * did-change reloads the rows and closes it, and m_resetting remembers between them that it is
 * open. The destructor ends the observation if the store still exists.
 */
#include "results/DQResultsTableModel.h"

#include "engine/DQDuplicatesController.h"

DQResultsTableModel::DQResultsTableModel(const std::shared_ptr<DQDuplicatesController> &store, const QString &storeKey,
                                         QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
    if (store)
        m_observation =
            store->addObserver(storeKey, this, [this](DQChangePhase phase, const QString &) { onStoreNotice(phase); });
}

DQResultsTableModel::~DQResultsTableModel()
{
    if (const std::shared_ptr<DQDuplicatesController> store = m_store.lock())
        store->removeObserver(m_observation);
}

int DQResultsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int DQResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

void DQResultsTableModel::onStoreNotice(DQChangePhase phase)
{
    if (phase == DQChangePhase::WillChange) {
        // A repeated will-change must not open a second reset, because the did-change closes just
        // one.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
        return;
    }
    // A did-change without its will-change (the observation began in between) still resets.
    if (!m_resetting)
        beginResetModel();
    // Rows must be rebuilt before endResetModel(), when views start reading them again.
    reloadFromStore();
    m_resetting = false;
    endResetModel();
}
