#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace dqtest {

// Runs the main thread's event loop until the predicate holds or the time is up.
// Answers the predicate's last value. Use it where a worker waits for the main thread.
bool spinUntil(const std::function<bool()> &predicate,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Serves queued main-thread work for a while (for "nothing else arrives" checks).
void spinFor(std::chrono::milliseconds duration);

// How many descriptors the process holds open now, for checks that a walk or a read leaves none.
int openDescriptorCount();

// The folder of checked-in fixtures for the test sources.
QString fixturePath(const QString &relative);

// A private folder for one test, removed afterwards, with helpers to fill it.
class TempTree
{
public:
    TempTree();
    ~TempTree();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const;
    // Writes a file (creating its folders) and answers its full path.
    QString write(const QString &relative, const QByteArray &content);
    QString mkdir(const QString &relative);

private:
    QTemporaryDir m_dir;
};

} // namespace dqtest
