#include "results/DQArrayController.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <QItemSelectionModel>

#include <algorithm>
#include <vector>

DQArrayController::DQArrayController(QItemSelectionModel *selection, KeyAt keyAt, RowOfKey rowOfKey, QObject *parent)
    : QObject(parent)
    , m_selection(selection)
    , m_model(selection ? selection->model() : nullptr)
    , m_keyAt(std::move(keyAt))
    , m_rowOfKey(std::move(rowOfKey))
{
    if (!m_model)
        return;
    // Connected after the selection model's own handlers: the selection model clears itself on the
    // reset, and the rows are selected again after that.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DQArrayController::remember);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DQArrayController::restore);
}

QVariantList DQArrayController::selectedKeys() const
{
    QVariantList keys;
    if (!m_selection)
        return keys;
    // By the selection's ranges rather than an index per selected row: a table with every one of
    // its thousands of rows selected holds one range.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : m_selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    keys.reserve(qsizetype(rows.size()));
    for (const int row : rows) {
        const QVariant key = m_keyAt(row);
        if (key.isValid())
            keys.append(key);
    }
    return keys;
}

void DQArrayController::setSelectedKeys(const QVariantList &keys)
{
    if (!m_selection || !m_model)
        return;
    std::vector<int> rows;
    rows.reserve(keys.size());
    for (const QVariant &key : keys) {
        const int row = m_rowOfKey(key);
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One range per run of neighbouring rows: a selection model asks each of its ranges about each
    // row, so thousands of one-row ranges would make every later question slow.
    QItemSelection selection;
    const int lastColumn = std::max(0, m_model->columnCount() - 1);
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        selection.select(m_model->index(rows[first], 0), m_model->index(rows[last], lastColumn));
        first = last + 1;
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DQArrayController::remember()
{
    m_remembered = selectedKeys();
    const QModelIndex current = m_selection ? m_selection->currentIndex() : QModelIndex();
    m_rememberedCurrent = current.isValid() ? m_keyAt(current.row()) : QVariant();
}

void DQArrayController::restore()
{
    const QVariantList keys = std::exchange(m_remembered, {});
    const QVariant current = std::exchange(m_rememberedCurrent, {});
    if (!m_selection || !m_model)
        return;
    const int currentRow = current.isValid() ? m_rowOfKey(current) : -1;
    if (currentRow >= 0)
        m_selection->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    if (!keys.isEmpty())
        setSelectedKeys(keys);
    Q_EMIT selectionRestored();
}
