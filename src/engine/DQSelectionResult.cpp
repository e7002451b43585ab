/*
 * Pairs a selection type with a count; the zero factory keeps the type although the count is 0.
 */
#include "engine/DQSelectionResult.h"

DQSelectionResult::DQSelectionResult(int type, quint64 count) : m_type(type), m_count(count) {}

DQSelectionResult DQSelectionResult::selectionResultWithType(int type, quint64 count)
{
    return DQSelectionResult(type, count);
}

DQSelectionResult DQSelectionResult::zeroSelectionWithType(int type)
{
    return DQSelectionResult(type, 0);
}
