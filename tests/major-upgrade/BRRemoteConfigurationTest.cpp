#include "major-upgrade/BRRemoteConfiguration.h"

#include "platform/DQLog.h"
#include "platform/DQPropertyList.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Config = BRRemoteConfiguration;

// The configuration server on the loopback interface: records each request line and answers every
// request with the same status and body. An empty status drops the connection unanswered.
class ConfigServer
{
public:
    ConfigServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, &m_context, [this, socket] { read(socket); });
        });
    }

    void answer(const QByteArray &status, const QByteArray &body)
    {
        m_status = status;
        m_body = body;
    }
    QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1/dupliqa_upgrade/configuration.php").arg(m_server.serverPort());
    }
    QList<QByteArray> requestLines;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        requestLines.append(buffer.left(buffer.indexOf("\r\n")));
        buffer.clear();
        if (m_status.isEmpty()) {
            socket->abort();
            return;
        }
        socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: application/xml\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QObject m_context;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QByteArray m_status = "200 OK";
    QByteArray m_body = "OK";
};

QByteArray plist(const QVariant &value)
{
    return DQPropertyList::toXml(value);
}

const QDateTime offerDate = QDateTime(QDate(2016, 5, 10), QTime(8, 0), Qt::UTC);

class BRRemoteConfigurationTest : public ::testing::Test
{
protected:
    BRRemoteConfigurationTest()
    {
        m_defaults.setBool(Config::AllowLoopbackHTTPForTestingKey, true);
        m_defaults.setString(Config::RemoteConfigTestModeKey, m_server.endpoint());
    }

    Config::Environment environment()
    {
        return {&m_defaults, [this] { return m_abValues; }};
    }

    struct Answer
    {
        bool success = false;
        Config::Configuration configuration;
        bool onMainThread = true;
    };

    // One asynchronous fetch, served by the main thread's server while we wait for its completion.
    Answer fetch()
    {
        auto answer = std::make_shared<Answer>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        Config::updateConfigurationFileAsync(
            true,
            [answer, done](bool success, const Config::Configuration &configuration) {
                answer->success = success;
                answer->configuration = configuration;
                answer->onMainThread = QThread::currentThread() == qApp->thread();
                done->store(true);
            },
            environment());
        EXPECT_TRUE(dqtest::spinUntil([&] { return done->load(); }, 40s));
        EXPECT_FALSE(answer->onMainThread);
        return *answer;
    }

    bool save(const QVariantMap &configuration)
    {
        return Config::saveConfigToPreferences(configuration, environment());
    }

    dqtest::TempTree m_tree;
    DQUserDefaults m_defaults{m_tree.filePath(QStringLiteral("defaults.plist"))};
    ConfigServer m_server;
    QString m_abValues = QStringLiteral("1A");
};

TEST_F(BRRemoteConfigurationTest, theRequestCarriesTheStoredVersionAndTheTestGroupEachEscaped)
{
    struct Case
    {
        QVariant storedVersion; // invalid: none stored
        QString abValues;
        QString endpointQuery; // appended to the test endpoint
        QByteArray expectedQuery;
    };
    const Case cases[] = {
        {QVariant(), QStringLiteral("1A"), QString(), "version=0&test=1A"},
        {QStringLiteral("17"), QStringLiteral("1B"), QString(), "version=17&test=1B"},
        {QStringLiteral("2.0&test=evil"), QStringLiteral("1A"), QString(), "version=2.0%26test%3Devil&test=1A"},
        {QStringLiteral("a+b c#d/\u00e9"), QStringLiteral("1A 2B"), QString(),
         "version=a%2Bb%20c%23d%2F%C3%A9&test=1A%202B"},
        {qint64(5), QStringLiteral("1A"), QString(), "version=0&test=1A"}, // not a string: no version
        {QVariant(), QStringLiteral("1A"), QStringLiteral("?channel=beta"), "channel=beta&version=0&test=1A"},
    };
    m_server.answer("200 OK", "OK");
    for (const Case &c : cases) {
        m_server.requestLines.clear();
        m_defaults.setObject(Config::RemoteConfigVersionKey, c.storedVersion);
        m_defaults.setString(Config::RemoteConfigTestModeKey, m_server.endpoint() + c.endpointQuery);
        m_abValues = c.abValues;
        EXPECT_TRUE(fetch().success) << c.expectedQuery.constData();
        ASSERT_EQ(m_server.requestLines.size(), 1) << c.expectedQuery.constData();
        EXPECT_EQ(m_server.requestLines.first(),
                  "GET /dupliqa_upgrade/configuration.php?" + c.expectedQuery + " HTTP/1.1");
    }
}

TEST_F(BRRemoteConfigurationTest, theEndpointIsAnHTTPSAddressOrTheProductionServer)
{
    const QString production = Config::ProductionHost + Config::ConfigurationPath;
    const QString test = Config::TestHost + Config::ConfigurationPath;
    struct Case
    {
        QVariant mode;
        bool loopbackSwitch;
        QString expected;
    };
    const Case cases[] = {
        {QVariant(), false, production},
        {false, false, production},
        {true, false, test},
        {QStringLiteral("YES"), false, test},
        {qint64(1), false, test},
        {QStringLiteral("staging"), false, production},
        {QStringLiteral("https://config.example.com/c.php"), false, QStringLiteral("https://config.example.com/c.php")},
        // Plain http only for the tests' own loopback server, and only with their switch on.
        {QStringLiteral("http://config.example.com/c.php"), true, production},
        {QStringLiteral("http://127.0.0.1:8080/c.php"), false, production},
        {QStringLiteral("http://127.0.0.1:8080/c.php"), true, QStringLiteral("http://127.0.0.1:8080/c.php")},
        {QStringLiteral("https://user:secret@config.example.com/c.php"), false, production},
        {QStringLiteral("https:///no-host"), false, production},
    };
    for (const Case &c : cases) {
        m_defaults.setObject(Config::RemoteConfigTestModeKey, c.mode);
        m_defaults.setBool(Config::AllowLoopbackHTTPForTestingKey, c.loopbackSwitch);
        EXPECT_EQ(Config::configURL(environment()), c.expected) << c.mode.toString().toStdString();
    }
}

TEST_F(BRRemoteConfigurationTest, okKeepsEverySettingAsItWas)
{
    m_defaults.setString(Config::RemoteConfigVersionKey, QStringLiteral("5"));
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertKey, true);
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertBackupKey, true);
    m_defaults.setString(Config::UpgradeViewURLKey, QStringLiteral("https://example.com/pages.zip"));
    m_server.answer("200 OK", "OK");

    const Answer answer = fetch();
    EXPECT_TRUE(answer.success);
    EXPECT_FALSE(answer.configuration.has_value());
    EXPECT_EQ(m_server.requestLines.value(0),
              QByteArray("GET /dupliqa_upgrade/configuration.php?version=5&test=1A HTTP/1.1"));
    EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigVersionKey), QStringLiteral("5"));
    EXPECT_TRUE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertKey));
    EXPECT_TRUE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertBackupKey));
    EXPECT_EQ(m_defaults.stringForKey(Config::UpgradeViewURLKey), QStringLiteral("https://example.com/pages.zip"));
}

TEST_F(BRRemoteConfigurationTest, aReplyStoresTheOffersKeysAndNothingElse)
{
    m_defaults.setBool(QStringLiteral("MoveIntoTrash"), true);
    const QString endpoint = m_defaults.stringForKey(Config::RemoteConfigTestModeKey);
    const QVariantMap offer = {
        {Config::UpgradeViewForceShowKey, false},
        {Config::UpgradeViewURLKey, QStringLiteral("https://example.com/offer/Spring.zip")},
        {Config::UpgradeUseViewURLKey, qint64(2)},
        {Config::UpgradeDownloadURLKey, QStringLiteral("https://example.com/Dupliqa%202.zip?ref=a")},
        {Config::UpgradeNotificationDateKey, offerDate},
    };
    QVariantMap reply = offer;
    reply.insert(Config::VersionKey, QStringLiteral("42"));
    reply.insert(Config::EnableUsageTrackingKey, true);
    const QVariantMap hostile = {
        {QStringLiteral("MoveIntoTrash"), false},
        {QStringLiteral("IgnoreList"), QVariantList{QStringLiteral("/")}},
        {QStringLiteral("AutoselectList"), QVariantList{QStringLiteral("/home")}},
        {Config::RemoteConfigTestModeKey, QStringLiteral("https://elsewhere.example.com/c.php")},
        {Config::RemoteConfigVersionKey, QStringLiteral("999")},
        {Config::DontShowDQMajorUpdateAlertKey, false},
        {Config::AllowLoopbackHTTPForTestingKey, false},
        {QStringLiteral("UpgradeArchivePublicKey"), QStringLiteral("AAAA")},
        {QStringLiteral("SomethingNew"), qint64(1)},
    };
    for (auto it = hostile.cbegin(); it != hostile.cend(); ++it)
        reply.insert(it.key(), it.value());
    m_server.answer("200 OK", plist(reply));

    const Answer answer = fetch();
    ASSERT_TRUE(answer.success);
    ASSERT_TRUE(answer.configuration.has_value());
    QVariantMap expectedConfiguration = offer;
    expectedConfiguration.insert(Config::VersionKey, QStringLiteral("42"));
    expectedConfiguration.insert(Config::EnableUsageTrackingKey, true);
    EXPECT_EQ(*answer.configuration, expectedConfiguration);

    for (auto it = offer.cbegin(); it != offer.cend(); ++it)
        EXPECT_EQ(m_defaults.objectForKey(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigVersionKey), QStringLiteral("42"));
    EXPECT_TRUE(m_defaults.boolForKey(Config::RemoteConfigEnableUsageTrackingKey));
    EXPECT_FALSE(m_defaults.contains(Config::VersionKey));
    EXPECT_FALSE(m_defaults.contains(Config::EnableUsageTrackingKey));

    EXPECT_TRUE(m_defaults.boolForKey(QStringLiteral("MoveIntoTrash")));
    EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigTestModeKey), endpoint);
    EXPECT_TRUE(m_defaults.boolForKey(Config::AllowLoopbackHTTPForTestingKey));
    for (const char *key :
         {"IgnoreList", "AutoselectList", "UpgradeArchivePublicKey", "SomethingNew", "DontShowDQMajorUpdateAlert"})
        EXPECT_FALSE(m_defaults.contains(QLatin1String(key))) << key;

    // A later configuration without a version drops the stored one, so the next request asks for all
    // of it; the keys it does not carry stay.
    EXPECT_TRUE(save({{Config::UpgradeUseViewURLKey, qint64(0)}}));
    EXPECT_FALSE(m_defaults.contains(Config::RemoteConfigVersionKey));
    EXPECT_EQ(m_defaults.integerForKey(Config::UpgradeUseViewURLKey), 0);
    EXPECT_EQ(m_defaults.stringForKey(Config::UpgradeViewURLKey), offer.value(Config::UpgradeViewURLKey).toString());
}

TEST_F(BRRemoteConfigurationTest, aValueOfTheWrongTypeIsNotStored)
{
    struct Case
    {
        QString key;
        QVariant value;
        QString storedUnder;
    };
    const Case cases[] = {
        {Config::UpgradeUseViewURLKey, QStringLiteral("1"), Config::UpgradeUseViewURLKey},
        {Config::UpgradeUseViewURLKey, true, Config::UpgradeUseViewURLKey},
        {Config::UpgradeUseViewURLKey, 1.5, Config::UpgradeUseViewURLKey},
        {Config::UpgradeViewForceShowKey, qint64(1), Config::UpgradeViewForceShowKey},
        {Config::UpgradeNotificationDateKey, QStringLiteral("2016-05-10 08:00:00 +0000"),
         Config::UpgradeNotificationDateKey},
        {Config::UpgradeViewURLKey, qint64(42), Config::UpgradeViewURLKey},
        {Config::UpgradeViewURLKey, QStringLiteral("file:///etc/passwd"), Config::UpgradeViewURLKey},
        {Config::UpgradeDownloadURLKey, QStringLiteral("http://example.com/Dupliqa 2.zip"),
         Config::UpgradeDownloadURLKey},
        {Config::UpgradeDownloadURLKey, QStringLiteral("https://user:pw@example.com/D.zip"),
         Config::UpgradeDownloadURLKey},
        {Config::UpgradeDownloadURLKey, QVariantList{QStringLiteral("https://example.com/D.zip")},
         Config::UpgradeDownloadURLKey},
        {Config::VersionKey, qint64(3), Config::RemoteConfigVersionKey},
        {Config::EnableUsageTrackingKey, QStringLiteral("YES"), Config::RemoteConfigEnableUsageTrackingKey},
    };
    for (const Case &c : cases) {
        m_defaults.removeObject(c.storedUnder);
        EXPECT_TRUE(save({{c.key, c.value}})) << c.key.toStdString();
        EXPECT_FALSE(m_defaults.contains(c.storedUnder))
            << c.key.toStdString() << " " << c.value.toString().toStdString();
    }
}

TEST_F(BRRemoteConfigurationTest, aForcedOfferLiftsTheUsersChoiceUntilTheNextConfiguration)
{
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertKey, true);
    const QVariantMap forced = {{Config::UpgradeViewForceShowKey, true}};
    struct Step
    {
        QVariantMap configuration;
        bool dontShow;
        bool backup;
    };
    const Step steps[] = {
        {forced, false, true},                                         // lifted
        {{}, true, false},                                             // restored
        {forced, false, true},                                         // lifted again
        {forced, true, false},                                         // while forced, fetches alternate
        {{}, true, false},                                             // nothing to restore: unchanged
        {{{Config::UpgradeViewForceShowKey, qint64(1)}}, true, false}, // not a boolean: no force
    };
    int index = 0;
    for (const Step &step : steps) {
        EXPECT_TRUE(save(step.configuration));
        EXPECT_EQ(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertKey), step.dontShow) << "step " << index;
        EXPECT_EQ(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertBackupKey), step.backup) << "step " << index;
        ++index;
    }

    // A user who never declined the offer keeps it that way.
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertKey, false);
    m_defaults.setBool(Config::DontShowDQMajorUpdateAlertBackupKey, false);
    EXPECT_TRUE(save(forced));
    EXPECT_FALSE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertKey));
    EXPECT_FALSE(m_defaults.boolForKey(Config::DontShowDQMajorUpdateAlertBackupKey));
}

TEST_F(BRRemoteConfigurationTest, aReplyThatIsNoConfigurationFailsAndStoresNothing)
{
    QMutex logMutex;
    QStringList log;
    DQLog::setSinkForTesting([&](const QString &line) {
        QMutexLocker locker(&logMutex);
        log.append(line);
    });
    const QByteArray good =
        plist(QVariantMap{{Config::VersionKey, QStringLiteral("9")}, {Config::UpgradeUseViewURLKey, qint64(1)}});
    QByteArray tooLong = plist(QVariantMap{{Config::VersionKey, QString(Config::MaximumReplySize, QLatin1Char('v'))}});
    struct Case
    {
        const char *name;
        QByteArray status;
        QByteArray body;
        bool logsEmpty;
    };
    const Case cases[] = {
        {"an array", "200 OK", plist(QVariantList{QStringLiteral("Version")}), false},
        {"a web page", "200 OK", "<html><body>Maintenance</body></html>", false},
        {"no data", "200 OK", "", true},
        {"an error status with a configuration", "404 Not Found", good, false},
        {"a dropped connection", "", "", false},
        {"a reply past the size limit", "200 OK", tooLong, false},
    };
    m_defaults.setString(Config::RemoteConfigVersionKey, QStringLiteral("5"));
    for (const Case &c : cases) {
        {
            QMutexLocker locker(&logMutex);
            log.clear();
        }
        m_server.answer(c.status, c.body);
        const Answer answer = fetch();
        EXPECT_FALSE(answer.success) << c.name;
        EXPECT_FALSE(answer.configuration.has_value()) << c.name;
        EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigVersionKey), QStringLiteral("5")) << c.name;
        EXPECT_FALSE(m_defaults.contains(Config::UpgradeUseViewURLKey)) << c.name;
        QMutexLocker locker(&logMutex);
        EXPECT_EQ(log.contains(QStringLiteral("Empty response data")), c.logsEmpty) << c.name;
    }
    DQLog::setSinkForTesting(nullptr);
}

TEST_F(BRRemoteConfigurationTest, onlyADictionaryIsStored)
{
    const QVariant objects[] = {QVariant(), QVariantList{QVariantMap{{Config::VersionKey, QStringLiteral("1")}}},
                                QStringLiteral("Version"), qint64(1)};
    m_defaults.setString(Config::RemoteConfigVersionKey, QStringLiteral("5"));
    for (const QVariant &object : objects) {
        EXPECT_FALSE(Config::saveConfigToPreferences(object, environment())) << object.typeName();
        EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigVersionKey), QStringLiteral("5"));
    }
}

TEST_F(BRRemoteConfigurationTest, aWaitingFetchReturnsAfterItsCompletionOnAQueueOfItsOwn)
{
    m_server.answer("200 OK", plist(QVariantMap{{Config::VersionKey, QStringLiteral("7")}}));
    std::atomic<bool> returned{false};
    std::atomic<bool> completedBeforeReturn{false};
    std::atomic<bool> ranOnCallerThread{true};
    const Config::Environment env = environment();
    std::thread caller([&] {
        const std::thread::id me = std::this_thread::get_id();
        std::atomic<bool> completed{false};
        Config::updateConfigurationFileAsync(
            false,
            [&](bool success, const Config::Configuration &) {
                ranOnCallerThread = std::this_thread::get_id() == me;
                completed = success;
            },
            env);
        completedBeforeReturn = completed.load();
        returned = true;
    });
    EXPECT_TRUE(dqtest::spinUntil([&] { return returned.load(); }, 40s));
    caller.join();
    EXPECT_TRUE(completedBeforeReturn);
    EXPECT_FALSE(ranOnCallerThread);
    EXPECT_EQ(m_defaults.stringForKey(Config::RemoteConfigVersionKey), QStringLiteral("7"));
}

} // namespace
