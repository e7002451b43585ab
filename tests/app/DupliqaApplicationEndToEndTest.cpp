/*
 * Runs the built program as separate processes on a private session bus, with settings, data and
 * cache in a temporary tree, and judges it by its printed output, its exit status and the requests
 * reaching a local HTTP server. The runs depend on their order: the first uses up the tutorial and
 * must have exited before the second starts on the same settings. While that second run serves the
 * bus, a third process hands its folders over and ends. Both long runs are then terminated through
 * the session's route and must exit cleanly.
 */
#include "platform/DQPropertyList.h"
#include "platform/DQTestNotificationBus.h"
#include "shell/DQServiceProvider.h"
#include "shell/DQWebTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The program as the desktop starts it, with everything it prints collected.
class RunningProgram
{
public:
    RunningProgram(const QString &program, const QProcessEnvironment &environment, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(environment);
        // Merging puts standard error into the standard output channel, so the one slot below
        // collects both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_context,
                         [this] { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); });
        m_process.start(program, arguments);
    }

    // A failed ASSERT leaves the test early with the program still running. It is killed and
    // waited for here, while m_output still exists for the slot that appends to it.
    ~RunningProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool started() { return m_process.waitForStarted(30000); }
    bool printed(const QString &text) const { return m_output.contains(text); }
    // The search covers everything printed since the start, so text that arrived before the call
    // counts at once.
    bool waitForText(const QString &text, std::chrono::milliseconds timeout = 60s)
    {
        return dqtest::spinUntil([&] { return printed(text); }, timeout);
    }
    bool waitForExit(std::chrono::milliseconds timeout = 60s)
    {
        return dqtest::spinUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
    }
    // What the session does to end a program.
    void terminate() { m_process.terminate(); }
    // On Unix, terminate() sends SIGTERM, and a process that dies of an unhandled signal reports
    // CrashExit. This holds only when the program catches the request and returns 0 itself.
    bool exitedCleanly() const { return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }
    QString output() const { return m_output; }

private:
    QObject m_context;
    QProcess m_process;
    QString m_output;
};

bool sawEvent(const webtest::LocalHttpServer &analytics, const QString &action)
{
    for (const QByteArray &line : analytics.requestLines()) {
        QByteArray decoded = line;
        // Plus signs become spaces before percent-decoding, so an encoded plus (%2B) survives as a
        // plus. Both "ea=Tutorial+Started" and "ea=Tutorial%20Started" match the action "Tutorial
        // Started".
        decoded.replace('+', ' ');
        if (QUrl::fromPercentEncoding(decoded).contains(QStringLiteral("ea=") + action))
            return true;
    }
    return false;
}

TEST(DupliqaApplicationEndToEndTest, theProgramStartsTakesFoldersFromASecondStartAndQuitsCleanly)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/dupliqa");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built next to the tests: " << program.toStdString();
    dqtest::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();

    dqtest::TempTree tree;
    const QString config = tree.mkdir(QStringLiteral("config"));
    tree.mkdir(QStringLiteral("config/Dupliqa"));
    // A fresh settings folder: the first start shows the tutorial.
    const QString folder = tree.mkdir(QStringLiteral("Pictures to check"));

    // Analytics go to a server of ours: nothing leaves the machine, and the hits show what the program did.
    webtest::LocalHttpServer analytics("200 OK");
    // The inherited environment is kept and only these entries are replaced. Every run gets the
    // same copy, which is how they share one settings folder and find each other on the private
    // bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), tree.mkdir(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), tree.mkdir(QStringLiteral("cache")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // Chromium refuses to start as root with its sandbox on, as happens in many containers, so the
    // sandbox is switched off for that user alone.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), ::geteuid() == 0
                                                                         ? QStringLiteral("--no-sandbox --disable-gpu")
                                                                         : QStringLiteral("--disable-gpu"));
    // The configuration check asks the same local server, which answers nothing usable.
    const QStringList settingsArguments{QStringLiteral("-AnalyticsHost"), analytics.host(),
                                        QStringLiteral("-TestConfigURLString"), analytics.host()};

    {
        // The block ends this run's lifetime before the next one starts; a copy still running
        // would be handed the next start's folders.
        RunningProgram firstRun(program, environment, settingsArguments);
        ASSERT_TRUE(firstRun.started());
        ASSERT_TRUE(firstRun.waitForText(QStringLiteral("Dupliqa Site v."))) << firstRun.output().toStdString();
        EXPECT_TRUE(dqtest::spinUntil([&] { return sawEvent(analytics, QStringLiteral("Tutorial Started")); }, 60s))
            << firstRun.output().toStdString();
        firstRun.terminate();
        ASSERT_TRUE(firstRun.waitForExit());
        EXPECT_TRUE(firstRun.exitedCleanly()) << firstRun.output().toStdString();
        EXPECT_TRUE(firstRun.printed(QStringLiteral("Dupliqa terminated."))) << firstRun.output().toStdString();
    }

    // The tutorial was seen: the next start shows the scan window and serves the folder service.
    RunningProgram running(program, environment, settingsArguments);
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(running.waitForText(QStringLiteral("Dupliqa Site v."))) << running.output().toStdString();
    const QDBusConnection observer = bus.connect(QStringLiteral("end-to-end-observer"));
    // The printed banner does not prove that the folder service is on the bus yet. Without this
    // wait the second start could find no running copy and become a program of its own.
    ASSERT_TRUE(dqtest::spinUntil([&] { return DQServiceProvider::isRunningInstanceOn(observer); }, 60s))
        << running.output().toStdString();

    // One absolute and one relative path show both outcomes in a single hand-over: the first is
    // added, the second refused.
    RunningProgram secondStart(program, environment, {folder, QStringLiteral("relative/folder")});
    ASSERT_TRUE(secondStart.started());
    ASSERT_TRUE(secondStart.waitForExit());
    EXPECT_TRUE(secondStart.exitedCleanly()) << secondStart.output().toStdString();
    // The second start never became a program of its own.
    EXPECT_FALSE(secondStart.printed(QStringLiteral("Dupliqa Site v."))) << secondStart.output().toStdString();

    // The second start's exit does not mean that the running copy's output has been read here, so
    // this line is waited for.
    EXPECT_TRUE(running.waitForText(QStringLiteral("Folders added to the drop zone: ") + folder))
        << running.output().toStdString();
    EXPECT_TRUE(running.printed(QStringLiteral("Refused folder from outside: relative/folder (not an absolute path)")));
    EXPECT_FALSE(running.printed(QStringLiteral("Scanning started")));

    running.terminate();
    ASSERT_TRUE(running.waitForExit());
    EXPECT_TRUE(running.exitedCleanly()) << running.output().toStdString();
    EXPECT_TRUE(running.printed(QStringLiteral("Dupliqa terminated."))) << running.output().toStdString();
}

} // namespace
