#pragma once

#include "platform/DQObservable.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>

class DQDuplicatesController;

// What the three results tables' models share: one column (each table draws one composite cell per
// row), and a reset around each change of one list of the result store.
//
// The store announces a change of the list under its key on the main thread, a will-change before
// the list changes and a did-change after. The model begins its reset on the first and rebuilds its
// rows inside it on the second, so a view never reads rows of a list that is already gone. The
// store is not owned: the scan that made it does. Main thread only.
class DQResultsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ~DQResultsTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

protected:
    // Observes the store's list under storeKey ("metaGroups", "duplicatesGroups").
    DQResultsTableModel(const std::shared_ptr<DQDuplicatesController> &store, const QString &storeKey, QObject *parent);

    std::shared_ptr<DQDuplicatesController> store() const { return m_store.lock(); }

    // The number of rows the subclass holds.
    virtual int rows() const = 0;
    // Makes the rows anew from the store; called inside the reset of a store change.
    virtual void reloadFromStore() = 0;

private:
    void onStoreNotice(DQChangePhase phase);

    std::weak_ptr<DQDuplicatesController> m_store;
    DQObservable::ObservationId m_observation = 0;
    bool m_resetting = false;
};
