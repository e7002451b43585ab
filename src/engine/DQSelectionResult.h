#pragma once

#include <QtGlobal>

// What a selection operation did: how the files got marked and how many.
class DQSelectionResult
{
public:
    DQSelectionResult(int type, quint64 count);

    static DQSelectionResult selectionResultWithType(int type, quint64 count);
    static DQSelectionResult zeroSelectionWithType(int type);

    int type() const { return m_type; }
    quint64 count() const { return m_count; }

private:
    int m_type;
    quint64 m_count;
};
