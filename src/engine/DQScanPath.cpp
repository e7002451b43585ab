/*
 * Builds scan roots; the factory without a flag leaves forceScan off, so the Library exclusion
 * applies.
 */
#include "engine/DQScanPath.h"

DQScanPath::DQScanPath(const QString &path, bool forceScan) : m_path(path), m_forceScan(forceScan) {}

DQScanPath DQScanPath::scanPath(const QString &path)
{
    return DQScanPath(path, false);
}

DQScanPath DQScanPath::scanPath(const QString &path, bool forceScan)
{
    return DQScanPath(path, forceScan);
}
