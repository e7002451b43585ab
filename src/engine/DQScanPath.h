#pragma once

#include <QString>

// One root folder to scan. forceScan lets the walk of this root pass over the exclusion of the
// user's Library folder (the user dropped that folder on purpose).
class DQScanPath
{
public:
    DQScanPath(const QString &path, bool forceScan);

    static DQScanPath scanPath(const QString &path);
    static DQScanPath scanPath(const QString &path, bool forceScan);

    QString path() const { return m_path; }
    bool forceScan() const { return m_forceScan; }
    QString description() const { return m_path; }

private:
    QString m_path;
    bool m_forceScan;
};
