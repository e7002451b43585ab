#pragma once

#include <QHash>

class DQNode;

// The row of each row key (a group or a file) of a results model, made on the first lookup after
// the rows changed: a model re-sorts or resets far more often than a view asks where a key went.
class DQRowIndex
{
public:
    void invalidate() { m_valid = false; }

    // keyAt(row) gives the key of each of the rowCount rows. -1 for a key not among them.
    template<typename KeyAt>
    int rowOf(const DQNode *key, int rowCount, KeyAt keyAt)
    {
        if (!m_valid) {
            m_rows.clear();
            m_rows.reserve(rowCount);
            for (int row = 0; row < rowCount; ++row)
                m_rows.insert(keyAt(row), row);
            m_valid = true;
        }
        return m_rows.value(key, -1);
    }

private:
    QHash<const DQNode *, int> m_rows;
    bool m_valid = false;
};
