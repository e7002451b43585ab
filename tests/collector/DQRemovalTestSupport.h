#pragma once

#include "collector/DQRemovalEngine.h"
#include "collector/DQRemovalHost.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQBackground.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQScriptHost.h"
#include "results/DQResultsModelsTestSupport.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

// Failures name paths as text, not as bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Fakes and helpers for the removal tests: a host that records what the screen is told, a script
// host that records the scripts, a Trash of the test's own, and runs of the engine on scanned trees.
namespace dqremovaltest {

using namespace std::chrono_literals;

// Points the freedesktop Trash at a folder of the test: $HOME and $XDG_DATA_HOME inside one
// temporary folder, so the home Trash is the one used for the test's files. `broken` makes the
// Trash impossible to create (its data folder lies below a plain file).
class PrivateTrash
{
public:
    explicit PrivateTrash(bool broken = false) : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME"))
    {
        const QString home = m_tree.mkdir(QStringLiteral("home"));
        qputenv("HOME", home.toUtf8());
        if (broken)
            m_tree.write(QStringLiteral("blocker"), "not a folder");
        m_dataFolder =
            broken ? m_tree.filePath(QStringLiteral("blocker/data")) : m_tree.mkdir(QStringLiteral("home/data"));
        qputenv("XDG_DATA_HOME", m_dataFolder.toUtf8());
    }
    ~PrivateTrash()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_DATA_HOME", m_data);
    }
    PrivateTrash(const PrivateTrash &) = delete;
    PrivateTrash &operator=(const PrivateTrash &) = delete;

    QString filesFolder() const { return m_dataFolder + QStringLiteral("/Trash/files"); }
    QStringList trashedNames() const
    {
        return QDir(filesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // The "Path=" line of an item's .trashinfo, decoded; empty when there is none.
    QString trashedFrom(const QString &name) const
    {
        QFile info(m_dataFolder + QStringLiteral("/Trash/info/") + name + QStringLiteral(".trashinfo"));
        if (!info.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("Path="))
                return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
        }
        return {};
    }

    // Where every trashed item came from, sorted.
    QStringList trashedPaths() const
    {
        QStringList paths;
        for (const QString &name : trashedNames())
            paths.append(trashedFrom(name));
        paths.sort();
        return paths;
    }

private:
    dqtest::TempTree m_tree;
    QByteArray m_home;
    QByteArray m_data;
    QString m_dataFolder;
};

// What the engine told the screen, in order, as short lines; every call is checked to come on the
// main thread.
class RecordingHost : public DQRemovalHost
{
public:
    struct End
    {
        quint64 removedSize = 0;
        quint64 removedCount = 0;
        bool complete = false;
        bool stopped = false;
    };

    void removalDidStart(double points, double nextMoveDuration) override
    {
        note(QStringLiteral("start %1 %2").arg(points).arg(nextMoveDuration));
    }
    void removalDidStep() override
    {
        note(QStringLiteral("step"));
        if (onStep)
            onStep();
    }
    void removalDidProcessFile(const std::shared_ptr<DQFile> &file, bool failed) override
    {
        // The removal is published before the screen hears of it.
        EXPECT_EQ(file->wasRemoved(), !failed) << qPrintable(file->path());
        (failed ? failedPaths : removedPaths).append(file->path());
        note(failed ? QStringLiteral("failed") : QStringLiteral("removed"));
        if (onFile)
            onFile(file);
    }
    void removalWillFinish() override { note(QStringLiteral("finish")); }
    void removalDidEnd(quint64 removedSize, quint64 removedCount, bool complete, bool stopped) override
    {
        note(QStringLiteral("end"));
        end = End{removedSize, removedCount, complete, stopped};
    }
    void showLibraryNotice(bool photoLibrary) override { note(photoLibrary ? "show photo" : "show music"); }
    void hideLibraryNotice(bool photoLibrary) override { note(photoLibrary ? "hide photo" : "hide music"); }

    int count(const QString &line) const { return int(lines.count(line)); }

    QStringList lines;
    QStringList removedPaths;
    QStringList failedPaths;
    std::optional<End> end;
    std::function<void(const std::shared_ptr<DQFile> &)> onFile;
    std::function<void()> onStep;

private:
    void note(const QString &line)
    {
        EXPECT_TRUE(DQMainThread::isMainThread()) << qPrintable(line);
        lines.append(line);
    }
};

// Records each script and answers it from a list of prepared answers (success once they run out),
// later and on another thread, as the real host does.
class RecordingScriptHost : public DQScriptHost
{
public:
    RecordingScriptHost() { DQScriptHost::setSharedHost(this); }
    ~RecordingScriptHost() override { DQScriptHost::setSharedHost(nullptr); }

    void runScript(const QString &applicationName, const QString &scriptText, Callback done) override
    {
        Answer answer{true, {}, {}};
        {
            std::lock_guard lock(m_mutex);
            m_scripts.append({applicationName, scriptText});
            const auto next = std::find_if(m_answers.begin(), m_answers.end(), [&](const auto &prepared) {
                return prepared.first.isEmpty() || prepared.first == applicationName;
            });
            if (next != m_answers.end()) {
                answer = next->second;
                m_answers.erase(next);
            }
        }
        DQBackground::runOnGlobalPool([done = std::move(done), answer] { done(answer); });
    }

    // The answer to the next script for the application (any application when none is named).
    void answerNext(const Answer &answer, const QString &applicationName = QString())
    {
        std::lock_guard lock(m_mutex);
        m_answers.emplace_back(applicationName, answer);
    }
    static Answer failure(int number) { return Answer{false, {}, QStringLiteral("failed"), number}; }

    QList<std::pair<QString, QString>> scripts() const
    {
        std::lock_guard lock(m_mutex);
        return m_scripts;
    }

private:
    mutable std::mutex m_mutex;
    QList<std::pair<QString, QString>> m_scripts;
    std::deque<std::pair<QString, Answer>> m_answers;
};

class AnalyticsRecorder : public DQAnalyticsSink
{
public:
    AnalyticsRecorder() { DQAnalyticsEvents::setSink(this); }
    ~AnalyticsRecorder() override { DQAnalyticsEvents::setSink(nullptr); }
    void trackEventWithParameters(const QVariantMap &parameters) override
    {
        std::lock_guard lock(m_mutex);
        m_events.append(parameters);
    }
    QList<QVariantMap> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    QList<QVariantMap> m_events;
};

// Marks a member the way the marking queue does.
inline void mark(const std::shared_ptr<DQFile> &file)
{
    file->setNeedToRemove(true);
    if (const std::shared_ptr<DQGroup> group = file->parentGroup())
        group->incSilentFilesToRemoveCount();
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scanned tree, an engine over its store with the test's own settings and a recording host; the
// pacing is off unless a test wants it. Log lines are kept instead of printed.
class RemovalTest : public ::testing::Test
{
protected:
    RemovalTest()
    {
        DQLog::setSinkForTesting([this](const QString &line) {
            std::lock_guard lock(m_logMutex);
            m_log.append(line);
        });
        m_environment.preferences = m_settings.preferences.get();
        m_environment.progressInterval = 0ms;
        m_environment.finalPause = 0ms;
        m_environment.isLocal = [](const QString &) { return true; };
        m_environment.launcher = [](const QString &, bool) { return false; };
        m_environment.scriptHost = &m_scripts;
    }
    ~RemovalTest() override
    {
        m_engine.reset();
        DQLog::setSinkForTesting(nullptr);
    }

    void scan()
    {
        m_store = dqscantest::scanned({m_tree.filePath(QStringLiteral("root"))});
        ASSERT_TRUE(m_store);
        m_engine = std::make_unique<DQRemovalEngine>(m_store, &m_host);
        m_engine->setEnvironment(m_environment);
    }
    void setMoveToTrash(bool toTrash) { m_settings.preferences->setMoveDuplicatesToTrash(toTrash); }
    void setRemoveEmptyFolders(bool remove)
    {
        m_settings.defaults.setBool(QStringLiteral("RemoveEmptyFolders"), remove);
    }

    std::shared_ptr<DQFile> member(const QString &relative) const
    {
        const QString path = m_tree.filePath(QStringLiteral("root/") + relative);
        const std::shared_ptr<DQFile> file = m_store->allFilesHashTable().value(path);
        EXPECT_TRUE(file) << "no member " << qPrintable(relative);
        return file;
    }
    QString path(const QString &relative) const { return m_tree.filePath(QStringLiteral("root/") + relative); }
    bool exists(const QString &relative) const { return QFile::exists(path(relative)); }

    // Starts a run and serves the main thread until it ended.
    void runToEnd()
    {
        m_host.end.reset();
        m_engine->start();
        ASSERT_TRUE(dqtest::spinUntil([this] { return m_host.end.has_value(); }, 30s));
        EXPECT_FALSE(m_engine->isRunning());
    }
    QStringList logLines() const
    {
        std::lock_guard lock(m_logMutex);
        return m_log;
    }

    dqtest::TempTree m_tree;
    dqresultstest::TreeWriter m_writer{m_tree};
    dqresultstest::PrivateSettings m_settings;
    RecordingScriptHost m_scripts;
    RecordingHost m_host;
    DQRemovalEngine::Environment m_environment;
    std::shared_ptr<DQDuplicatesController> m_store;
    std::unique_ptr<DQRemovalEngine> m_engine;

private:
    mutable std::mutex m_logMutex;
    QStringList m_log;
};

} // namespace dqremovaltest
