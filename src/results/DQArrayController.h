#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;

// Keeps a table's selection by key across each reset of its model. The results lists are rebuilt
// from new objects (a new search, a category recount, files leaving the store), and a reset drops
// the view's selection; the rows whose keys are still listed are selected again afterwards, with the
// current row kept the same way. A model that moves its rows by a layout change needs nothing of
// this: persistent indexes follow their rows.
//
// A key must outlive the reset (hold a strong reference, or be a plain value such as a category
// id), since it is compared after the model's rows have been rebuilt. Main thread only.
class DQArrayController : public QObject
{
    Q_OBJECT

public:
    using KeyAt = std::function<QVariant(int row)>;
    using RowOfKey = std::function<int(const QVariant &key)>;

    // Follows the selection model's model; keyAt gives a null QVariant for a row without a key,
    // rowOfKey -1 for a key no longer listed.
    DQArrayController(QItemSelectionModel *selection, KeyAt keyAt, RowOfKey rowOfKey, QObject *parent = nullptr);

    QItemSelectionModel *selectionModel() const { return m_selection; }

    // The keys of the selected rows, in row order.
    QVariantList selectedKeys() const;
    // Selects the listed rows of these keys, and only those.
    void setSelectedKeys(const QVariantList &keys);

Q_SIGNALS:
    // The selection was taken across a reset (also when none of it is listed any more).
    void selectionRestored();

private:
    void remember();
    void restore();

    QPointer<QItemSelectionModel> m_selection;
    QPointer<QAbstractItemModel> m_model;
    KeyAt m_keyAt;
    RowOfKey m_rowOfKey;
    QVariantList m_remembered;
    QVariant m_rememberedCurrent;
};
