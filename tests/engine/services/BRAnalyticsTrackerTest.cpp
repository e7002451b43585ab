/*
 * Drives BRAnalyticsTracker against a small HTTP server on the loopback interface and compares the
 * request lines it receives, byte for byte, with lines built from the same identifiers. A tracked
 * hit is filtered, announced through the notification center if it is an event, queued, and sent
 * once the hit before it has been answered. The server shares the test's thread, so nothing
 * arrives unless the test spins the event loop. The fixture gives each test its own defaults, A/B
 * tester and clock, while the display provider is static and is reset afterwards.
 */
#include "engine/services/BRAnalyticsTracker.h"

#include "engine/services/BRABTester.h"
#include "engine/services/DQWorkspaceAdditions.h"
#include "engine/services/DQWorkspaceIdentifiers.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A collection service on the loopback interface: records each request's line and user agent and
// answers 200 with an empty body, at once or, while holding, only when told to.
class CollectServer
{
public:
    struct Request
    {
        QByteArray line;
        QByteArray userAgent;
    };

    CollectServer()
    {
        // Port 0 lets the system pick a free port, which host() then reads back, so parallel runs
        // do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        // The connections are tied to m_context, so their callbacks run on the thread that created
        // the server.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, &m_context, [this, socket] { read(socket); });
        });
    }

    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<Request> requests() const { return m_requests; }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> lines;
        for (const Request &request : m_requests)
            lines.append(request.line);
        return lines;
    }
    // Readable from any thread.
    qsizetype count() const { return m_count.load(); }

    void setHolding(bool holding) { m_holding = holding; }
    qsizetype heldCount() const { return m_held.size(); }
    // Answers the request held longest; with nothing held it does nothing.
    void releaseOne()
    {
        if (!m_held.isEmpty())
            answer(m_held.takeFirst());
    }

private:
    // A request may arrive in several pieces. They are collected per socket until the blank line
    // that ends the headers, and until then nothing is recorded. The hits are plain GET requests,
    // so no body is expected after it.
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below removes.
        const QList<QByteArray> headerLines = buffer.left(end).split('\n');
        Request request;
        request.line = headerLines.value(0).trimmed();
        for (const QByteArray &header : headerLines) {
            // Header names are compared in lower case because HTTP does not fix their case; 11 is
            // the length of "user-agent:".
            if (header.toLower().startsWith("user-agent:"))
                request.userAgent = header.mid(11).trimmed();
        }
        buffer.remove(0, end + 4);
        m_requests.append(request);
        // Raised after the request is in the list, so a test on this thread that sees the count
        // can read that many requests.
        m_count.store(m_requests.size());
        if (m_holding)
            m_held.append(socket);
        else
            answer(socket);
    }

    // Takes a guarded pointer because a held socket can be deleted before its turn comes; it is
    // then skipped.
    void answer(QPointer<QTcpSocket> socket)
    {
        if (!socket)
            return;
        // The zero length tells the client that the reply is complete, and the connection is
        // closed so that the next hit opens a new one.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QObject m_context;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_held;
    bool m_holding = false;
    // Kept apart from the list because the synchronous test reads it from a worker thread, where
    // touching m_requests would be a data race.
    std::atomic<qsizetype> m_count{0};
};

// Builds the parameters of an event. An empty QString as label is still sent, as "&el=", while a
// null variant leaves the parameter out.
QVariantMap event(const QString &category, const QString &action, const QVariant &label, const QVariant &value = 1)
{
    return {{BRAnalyticsEventCategory, category},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, label},
            {BRAnalyticsEventValue, value}};
}

class BRAnalyticsTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the tracker at the local server before any test builds one, so that hits do not
        // go to the default collection host.
        defaults->setString(BRAnalyticsTracker::HostKey, server.host());
        m_observer = DQNotificationCenter::defaultCenter().addObserver(
            BRAnalyticsEventNotification, nullptr, nullptr,
            [this](const DQNotification &notification) { announced.append(notification.userInfo); });
    }

    void TearDown() override
    {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        DQNotificationCenter::defaultCenter().removeObserver(m_observer);
        BRAnalyticsTracker::setDisplayInfoProvider({});
    }

    // Analytics switched on, as the start-up leaves it for a user who did not turn it off.
    BRAnalyticsTracker &tracker(bool switchedOn = true)
    {
        // With false the key is left unwritten, which is the undecided state where hits wait; that
        // differs from a stored false, which drops them.
        if (switchedOn)
            defaults->setBool(BRAnalyticsTrackAppKey, true);
        m_tracker = std::make_unique<BRAnalyticsTracker>(*defaults, abTester.get());
        // The tracker reads the fixture's clock at each call, so a test moves time forward by
        // changing that member instead of sleeping.
        m_tracker->setClockForTesting([this] { return clock; });
        return *m_tracker;
    }

    // The request line the collection service sees for one hit; hit parameters in key order.
    static QByteArray expectedLine(const QString &hitParameters, const QString &gaid = QStringLiteral("UA-00000000-1"))
    {
        // The preferred languages come as a comma-separated list and a hit carries just the first,
        // so the expected value follows the machine's own settings.
        const QString language = QString::fromLatin1(
            QUrl::toPercentEncoding(DQWorkspaceAdditions::preferredLanguages().section(QLatin1Char(','), 0, 0)));
        // The order is fixed: protocol version, property, application name and version, user, then
        // the hit's parameters, then the language. The "-1A" in the version is the text of a fresh
        // A/B tester.
        return (QStringLiteral("GET /collect?v=1&tid=") + gaid + QStringLiteral("&an=Dupliqa&av=0.1.0-1A&cid=") +
                DQWorkspaceIdentifiers::userIdentifier() + hitParameters + QStringLiteral("&ul=") + language +
                QStringLiteral(" HTTP/1.1"))
            .toUtf8();
    }

    bool waitForRequests(qsizetype count)
    {
        // Spins the event loop until the count is reached, and returns false when the wait runs
        // out. More requests than asked for also satisfy it, so tests that forbid extra ones
        // compare the count or the lines afterwards.
        return dqtest::spinUntil([&] { return server.count() >= count; });
    }

    CollectServer server;
    dqtest::TempTree tree;
    std::unique_ptr<DQUserDefaults> defaults =
        std::make_unique<DQUserDefaults>(tree.filePath(QStringLiteral("defaults.plist")));
    std::unique_ptr<BRABTester> abTester = BRABTester::createForTesting(*defaults);
    QDateTime clock = QDateTime::fromString(QStringLiteral("2024-05-01T10:00:00Z"), Qt::ISODate);
    QList<QVariantMap> announced;

private:
    // Declared after the defaults and the A/B tester it is given, so it is destroyed before them.
    std::unique_ptr<BRAnalyticsTracker> m_tracker;
    DQNotificationCenter::ObserverId m_observer = 0;
};

TEST_F(BRAnalyticsTrackerTest, anEventHitCarriesEveryValuePercentEncoded)
{
    tracker().trackEventWithParameters(
        event(QStringLiteral("Menu Items"), QStringLiteral("a&b=c+d"), QStringLiteral("Grüße / 100%?")));
    ASSERT_TRUE(waitForRequests(1));

    const auto request = server.requests().first();
    // Every reserved character in a value is escaped, or "a&b=c+d" would split into two
    // parameters. A space becomes %20 rather than a plus sign, and "ü" becomes its two UTF-8
    // bytes, %C3%BC.
    EXPECT_EQ(request.line, expectedLine(QStringLiteral("&ea=a%26b%3Dc%2Bd&ec=Menu%20Items&el=Gr%C3%BC%C3%9Fe%20%2F%20"
                                                        "100%25%3F&ev=1&t=event")));
    // The system version varies by machine, so only its shape is matched: three numbers joined by
    // underscores.
    const QRegularExpression agent(
        QStringLiteral("^Dupliqa/0\\.1\\.0-1A \\(Macintosh; Intel Mac OS X \\d+_\\d+_\\d+\\)$"));
    EXPECT_TRUE(agent.match(QString::fromUtf8(request.userAgent)).hasMatch()) << request.userAgent.toStdString();
}

TEST_F(BRAnalyticsTrackerTest, hitsLeaveOneAtATimeInTheOrderTheyWereMade)
{
    // With answers held back, a second request can arrive only if the tracker does not wait for
    // the first reply.
    server.setHolding(true);
    BRAnalyticsTracker &analytics = tracker();
    for (const char *action : {"first", "second", "third"})
        analytics.trackEventWithParameters(event(QStringLiteral("Order"), QString::fromLatin1(action), QString()));

    for (qsizetype answered = 0; answered < 3; ++answered) {
        ASSERT_TRUE(waitForRequests(answered + 1));
        // Gives a premature request time to show up; checking the count at once would pass even if
        // one were on its way.
        dqtest::spinFor(100ms);
        EXPECT_EQ(server.count(), answered + 1) << "a request left before the previous one was answered";
        // Holds in the last round too, because the third hit has left but has not been answered.
        EXPECT_TRUE(analytics.isSending());
        server.releaseOne();
    }
    ASSERT_TRUE(dqtest::spinUntil([&] { return !analytics.isSending(); }));
    EXPECT_EQ(server.lines(), (QList<QByteArray>{expectedLine(QStringLiteral("&ea=first&ec=Order&el=&ev=1&t=event")),
                                                 expectedLine(QStringLiteral("&ea=second&ec=Order&el=&ev=1&t=event")),
                                                 expectedLine(QStringLiteral("&ea=third&ec=Order&el=&ev=1&t=event"))}));
}

// Each case is sent, then a marker event; once the marker has arrived, whatever the case sent
// arrived before it.
TEST_F(BRAnalyticsTrackerTest, filteringFollowsTheCallingConventions)
{
    struct Case
    {
        const char *name;
        std::function<void(BRAnalyticsTracker &)> send;
        QList<QByteArray> expectedLines;
    };
    // The cases share one tracker and their order matters. The ones that expect no "cd" come
    // before the case that calls trackView, and from then on "Scan Complete" stays the current
    // screen.
    const Case cases[] = {
        {"negative value drops the hit",
         [](BRAnalyticsTracker &t) { t.trackEventWithParameters(event("C", "A", "L", -1)); },
         {}},
        {"missing value is sent",
         [](BRAnalyticsTracker &t) {
             // Without a value there is nothing negative to filter on, so the hit goes out with
             // neither "ea" nor "ev".
             t.trackEventWithParameters({{BRAnalyticsEventCategory, "C"}});
         },
         {expectedLine("&ec=C&t=event")}},
        {"null label is left out",
         [](BRAnalyticsTracker &t) { t.trackEventWithParameters(event("C", "A", QVariant::fromValue(nullptr))); },
         {expectedLine("&ea=A&ec=C&ev=1&t=event")}},
        {"no screen yet: no cd",
         [](BRAnalyticsTracker &t) { t.trackEventWithParameters(event("C", "A", "L")); },
         {expectedLine("&ea=A&ec=C&el=L&ev=1&t=event")}},
        {"a screen hit, then events carry the screen",
         [](BRAnalyticsTracker &t) {
             // The screen hit is sent as "appview", and its name is then added as "cd" to the
             // event that follows.
             t.trackView("Scan Complete");
             t.trackEventWithParameters(event("C", "A", "L"));
         },
         {expectedLine("&cd=Scan%20Complete&t=appview"),
          expectedLine("&cd=Scan%20Complete&ea=A&ec=C&el=L&ev=1&t=event")}},
        {"the caller's cd wins and t is the tracker's",
         [](BRAnalyticsTracker &t) {
             QVariantMap parameters = event("C", "A", "L");
             // A "cd" given by the caller is kept over the current screen, whereas the hit type is
             // overwritten: "transaction" still leaves as "event".
             parameters.insert(BRAnalyticsContentDescription, "Mine");
             parameters.insert(BRAnalyticsHitType, "transaction");
             t.trackEventWithParameters(parameters);
         },
         {expectedLine("&cd=Mine&ea=A&ec=C&el=L&ev=1&t=event")}},
        {"timing hits carry no screen",
         [](BRAnalyticsTracker &t) {
             // A screen is current by now, so the missing "cd" shows that timing hits do not pick
             // it up.
             t.trackTimingWithParameters({{BRAnalyticsUserTimingCategory, "Scan"}, {BRAnalyticsUserTimingTime, 1500}});
         },
         {expectedLine("&t=timing&utc=Scan&utt=1500")}},
    };

    BRAnalyticsTracker &analytics = tracker();
    // The marker has the same line in every round because its "cd" is passed as a null value,
    // which is left out and also keeps the current screen from being filled in.
    const QByteArray marker = expectedLine("&ea=marker&ec=M&t=event");
    for (const Case &c : cases) {
        const qsizetype before = server.count();
        c.send(analytics);
        analytics.trackEventWithParameters({{BRAnalyticsEventCategory, "M"},
                                            {BRAnalyticsEventAction, "marker"},
                                            {BRAnalyticsContentDescription, QVariant()}});
        ASSERT_TRUE(dqtest::spinUntil([&] { return server.lines().mid(before).contains(marker); })) << c.name;
        // Hits arrive in the order they were made, so the marker is the last line and what
        // precedes it belongs to this case. For the dropped hit the rest is empty.
        QList<QByteArray> sent = server.lines().mid(before);
        sent.removeLast();
        EXPECT_EQ(sent, c.expectedLines) << c.name;
    }
}

TEST_F(BRAnalyticsTrackerTest, everyEventIsAnnouncedOncePerPropertyButScreensAndDroppedHitsAreNot)
{
    BRAnalyticsTracker &analytics = tracker();
    // From here each event of this category goes out twice, to the main property and to this one,
    // and is announced for both.
    analytics.duplicateEventsForCategory(QStringLiteral("Upgrade"), QStringLiteral("UA-OFFER-9"));
    analytics.trackEventWithParameters(event(QStringLiteral("Upgrade"), QStringLiteral("Show"), QStringLiteral("x")));
    // The value of -1 drops this event before it is announced or sent, for the copy as well.
    analytics.trackEventWithParameters(
        event(QStringLiteral("Upgrade"), QStringLiteral("Drop"), QStringLiteral("x"), -1));
    analytics.trackView(QStringLiteral("Preferences"));

    // The two entries are "Show" for each property; the dropped event and the screen would each
    // have raised the number.
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.at(0).value(QStringLiteral("gaid")).toString(), QStringLiteral("UA-00000000-1"));
    EXPECT_EQ(announced.at(1).value(QStringLiteral("gaid")).toString(), QStringLiteral("UA-OFFER-9"));
    for (const QVariantMap &info : std::as_const(announced)) {
        EXPECT_EQ(info.value(QStringLiteral("t")).toString(), QStringLiteral("event"));
        EXPECT_EQ(info.value(QStringLiteral("ea")).toString(), QStringLiteral("Show"));
        EXPECT_FALSE(info.value(QStringLiteral("postponed")).toBool());
    }

    // Two copies of "Show" and one screen hit, as views are not duplicated yet.
    ASSERT_TRUE(waitForRequests(3));
    // No "cd" here: the event was made before trackView named a screen, and a queued hit keeps the
    // parameters it was made with.
    const QString hit = QStringLiteral("&ea=Show&ec=Upgrade&el=x&ev=1&t=event");
    EXPECT_EQ(server.lines().mid(0, 2), (QList<QByteArray>{expectedLine(hit), expectedLine(hit, "UA-OFFER-9")}));

    // Screens get a copy once views are duplicated; a category without a copy goes to one property.
    analytics.stopDuplicatingEventsForCategory(QStringLiteral("Upgrade"));
    analytics.duplicateViewsToGAID(QStringLiteral("UA-VIEWS-2"));
    analytics.trackView(QStringLiteral("About"));
    analytics.trackEventWithParameters(event(QStringLiteral("Upgrade"), QStringLiteral("Once"), QString()));
    ASSERT_TRUE(waitForRequests(6));
    // Skips the three lines checked above. "Once" appears a single time again, while "About" is
    // sent to both properties.
    EXPECT_EQ(server.lines().mid(3),
              (QList<QByteArray>{expectedLine("&cd=About&t=appview"), expectedLine("&cd=About&t=appview", "UA-VIEWS-2"),
                                 expectedLine("&cd=About&ea=Once&ec=Upgrade&el=&ev=1&t=event")}));
}

TEST_F(BRAnalyticsTrackerTest, undecidedHitsWaitAndGoOutWithTheirQueueTimeWhenSwitchedOn)
{
    BRAnalyticsTracker &analytics = tracker(false);
    // With no stored decision the tracker holds hits back rather than sending or discarding them.
    ASSERT_TRUE(analytics.isPostponed());
    analytics.trackEventWithParameters(event(QStringLiteral("Early"), QStringLiteral("one"), QString()));
    clock = clock.addMSecs(1000);
    analytics.trackEventWithParameters(event(QStringLiteral("Early"), QStringLiteral("two"), QString()));
    ASSERT_EQ(announced.size(), 2);
    // Waiting hits are announced at once and flagged as postponed, so observers do not have to
    // wait for the user's decision.
    EXPECT_TRUE(announced.first().value(QStringLiteral("postponed")).toBool());
    dqtest::spinFor(100ms);
    EXPECT_EQ(server.count(), 0);

    // The clock now stands 2500 ms after the first event and 1500 ms after the second.
    clock = clock.addMSecs(1500);
    // Stores the decision in the defaults as well as releasing the waiting hits.
    analytics.setEnabled(true);
    EXPECT_TRUE(defaults->boolForKey(BRAnalyticsTrackAppKey));
    EXPECT_FALSE(analytics.isPostponed());
    analytics.trackEventWithParameters(event(QStringLiteral("Late"), QStringLiteral("three"), QString()));

    ASSERT_TRUE(waitForRequests(3));
    // "qt" tells the service how long a hit waited and comes at the very end, after the language.
    // The third event was made after the switch, so it has none and follows the two that waited.
    EXPECT_EQ(server.lines(),
              (QList<QByteArray>{expectedLine("&ea=one&ec=Early&el=&ev=1&t=event").replace(" HTTP", "&qt=2500 HTTP"),
                                 expectedLine("&ea=two&ec=Early&el=&ev=1&t=event").replace(" HTTP", "&qt=1500 HTTP"),
                                 expectedLine("&ea=three&ec=Late&el=&ev=1&t=event")}));
}

TEST_F(BRAnalyticsTrackerTest, switchingOffDropsWaitingHitsForGoodAndTheDefaultIsTheSwitch)
{
    BRAnalyticsTracker &analytics = tracker(false);
    analytics.trackEventWithParameters(event(QStringLiteral("Early"), QStringLiteral("dropped"), QString()));
    // Writes the default directly instead of calling setEnabled, to show that the tracker notices
    // the change by itself.
    defaults->setBool(BRAnalyticsTrackAppKey, false);
    EXPECT_FALSE(analytics.isEnabled());
    // A stored "no" is a decision, so nothing is left waiting for one.
    EXPECT_FALSE(analytics.isPostponed());

    // Removes the announcement of the early event, so whatever is found below comes from the time
    // while analytics was off.
    announced.clear();
    analytics.trackEventWithParameters(event(QStringLiteral("Off"), QStringLiteral("silent"), QString()));
    EXPECT_TRUE(announced.isEmpty());

    defaults->setBool(BRAnalyticsTrackAppKey, true);
    EXPECT_TRUE(analytics.isEnabled());
    analytics.trackEventWithParameters(event(QStringLiteral("On"), QStringLiteral("sent"), QString()));
    ASSERT_TRUE(waitForRequests(1));
    dqtest::spinFor(100ms);
    // Had the early event merely stayed in the queue, it would have arrived ahead of "sent".
    EXPECT_EQ(server.lines(), QList<QByteArray>{expectedLine("&ea=sent&ec=On&el=&ev=1&t=event")});
}

TEST_F(BRAnalyticsTrackerTest, switchingOffStopsHitsThatHaveNotLeftYet)
{
    server.setHolding(true);
    BRAnalyticsTracker &analytics = tracker();
    analytics.trackEventWithParameters(event(QStringLiteral("C"), QStringLiteral("in flight"), QString()));
    analytics.trackEventWithParameters(event(QStringLiteral("C"), QStringLiteral("waiting"), QString()));
    // The first hit is now at the server, held without an answer, and the second is still queued
    // in the tracker.
    ASSERT_TRUE(waitForRequests(1));
    analytics.setEnabled(false);
    // Later requests would be answered at once, so the second hit could not go unnoticed by being
    // stuck behind a held reply.
    server.setHolding(false);
    server.releaseOne();
    ASSERT_TRUE(dqtest::spinUntil([&] { return !analytics.isSending(); }));
    dqtest::spinFor(100ms);
    // The request already on its way is allowed to finish; the queued one is gone.
    EXPECT_EQ(server.count(), 1);
}

TEST_F(BRAnalyticsTrackerTest, modalScreensNameEventsWhileShownAndClosingTheLastResendsTheScreen)
{
    BRAnalyticsTracker &analytics = tracker();
    analytics.trackView(QStringLiteral("Detailed Results"));
    analytics.trackModalView(QStringLiteral("Upgrade Offer"));
    // Opened twice, the modal screen is reported once but has to be closed twice.
    analytics.trackModalView(QStringLiteral("Upgrade Offer"));
    analytics.trackEventWithParameters(event(QStringLiteral("C"), QStringLiteral("A"), QString()));
    analytics.stopTrackingModalView();
    // The first close leaves the modal screen in place. This one closes the last, so "Detailed
    // Results" becomes current again and is sent as a new screen hit, ahead of event B.
    analytics.stopTrackingModalView();
    analytics.trackEventWithParameters(event(QStringLiteral("C"), QStringLiteral("B"), QString()));

    ASSERT_TRUE(waitForRequests(5));
    // Leaves time for a surplus hit, such as a second "Upgrade Offer", to arrive and spoil the
    // comparison.
    dqtest::spinFor(100ms);
    EXPECT_EQ(server.lines(), (QList<QByteArray>{expectedLine("&cd=Detailed%20Results&t=appview"),
                                                 expectedLine("&cd=Upgrade%20Offer&t=appview"),
                                                 expectedLine("&cd=Upgrade%20Offer&ea=A&ec=C&el=&ev=1&t=event"),
                                                 expectedLine("&cd=Detailed%20Results&t=appview"),
                                                 expectedLine("&cd=Detailed%20Results&ea=B&ec=C&el=&ev=1&t=event")}));
}

TEST_F(BRAnalyticsTrackerTest, screenAndWindowSizesComeFromTheProvider)
{
    BRAnalyticsTracker::setDisplayInfoProvider([] {
        // A default QSize is invalid and holds -1 by -1, yet it must be written as 0x0 in the
        // request.
        return BRAnalyticsTracker::DisplayInfo{QSize(1920, 1080), QSize()};
    });
    // Builds the address without sending anything, so the property and parameters can be made up.
    // The two sizes come after the hit's parameters and before the language.
    const QString url = tracker().requestStringForDictionary({{BRAnalyticsHitType, "appview"}}, "UA-1");
    EXPECT_TRUE(url.contains(QStringLiteral("&t=appview&sr=1920x1080&vp=0x0&ul="))) << url.toStdString();
}

TEST_F(BRAnalyticsTrackerTest, theCollectionHostIsASettingThatMustBeAnHttpAddress)
{
    BRAnalyticsTracker &analytics = tracker();
    // The fixture stored the local server here; without the key the built-in host is used.
    defaults->removeObject(BRAnalyticsTracker::HostKey);
    EXPECT_TRUE(
        analytics.requestStringForDictionary({}, "UA-1").startsWith("https://www.google-analytics.com/collect?v=1&"));
    // Refused in turn are a file address, a script address, an https address that already has a
    // query, and text that is no address. Each falls back to the built-in host instead of being
    // joined with "/collect".
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "https://host/?x=1", "not a url"}) {
        defaults->setString(BRAnalyticsTracker::HostKey, QString::fromLatin1(refused));
        EXPECT_TRUE(
            analytics.requestStringForDictionary({}, "UA-1").startsWith("https://www.google-analytics.com/collect?"))
            << refused;
    }
    // The slash at the end must not be doubled when "/collect" is appended.
    defaults->setString(BRAnalyticsTracker::HostKey, QStringLiteral("https://collect.example.org/"));
    EXPECT_TRUE(
        analytics.requestStringForDictionary({}, "UA-1").startsWith("https://collect.example.org/collect?v=1&"));
}

TEST_F(BRAnalyticsTrackerTest, theDebugPropertyReplacesTheMainOneWhenAsked)
{
    // Both keys have to be stored before the tracker is built, since that is when the property is
    // chosen.
    defaults->setBool(BRAnalyticsTracker::UseDebugPropertyIDKey, true);
    defaults->setString(BRAnalyticsTracker::DebugPropertyIDKey, QStringLiteral("UA-DEBUG-7"));
    BRAnalyticsTracker &analytics = tracker();
    EXPECT_EQ(analytics.analyticsGAID(), QStringLiteral("UA-DEBUG-7"));
    // Chosen once for the life of the tracker.
    defaults->setBool(BRAnalyticsTracker::UseDebugPropertyIDKey, false);
    EXPECT_EQ(analytics.analyticsGAID(), QStringLiteral("UA-DEBUG-7"));
}

TEST_F(BRAnalyticsTrackerTest, theVersionFollowsTheABValue)
{
    BRAnalyticsTracker &analytics = tracker();
    EXPECT_EQ(analytics.applicationVersion(), QStringLiteral("0.1.0-1A"));
    // The tracker asks the A/B tester again on each call, so the change shows without building a
    // new tracker.
    abTester->setOption(1, 1);
    EXPECT_EQ(analytics.applicationVersion(), QStringLiteral("0.1.0-1B"));
    // Option -1 has no letter, so the A/B text is empty and the dash before it disappears too.
    abTester->setOption(-1, 1);
    EXPECT_EQ(analytics.applicationVersion(), QStringLiteral("0.1.0"));
}

TEST_F(BRAnalyticsTrackerTest, aSynchronousHitFromAWorkerReturnsOnlyOnceAnsweredAndIsAnnouncedOnThatThread)
{
    BRAnalyticsTracker &analytics = tracker();
    QThread *announcingThread = nullptr;
    // A second observer beside the fixture's, listening to this tracker as sender; it notes the
    // thread on which it is called.
    const auto observer = DQNotificationCenter::defaultCenter().addObserver(
        BRAnalyticsEventNotification, &analytics, nullptr,
        [&](const DQNotification &) { announcingThread = QThread::currentThread(); });

    // The main thread polls this flag while the worker runs, so it is atomic. The two plain
    // variables below are read only after the join.
    std::atomic<bool> returned{false};
    QThread *workerThread = nullptr;
    qsizetype seenOnReturn = -1;
    std::thread worker([&] {
        workerThread = QThread::currentThread();
        analytics.trackSynchronouslyEventWithParameters(event(QStringLiteral("Sync"), QStringLiteral("A"), QString()));
        // Read straight after the call returns: a count of 1 means the server had already received
        // the hit by then.
        seenOnReturn = server.count();
        returned = true;
    });
    // The main thread has to keep spinning here because the server answers on it. Joining straight
    // away would block the reply that the worker is waiting for.
    const bool done = dqtest::spinUntil([&] { return returned.load(); }, 20s);
    // Comes before the assertions, because leaving the test with a thread still joinable would end
    // the whole process.
    worker.join();
    // The observer captures locals of this test, so it is removed before an assertion can return
    // early.
    DQNotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_TRUE(done);
    EXPECT_EQ(seenOnReturn, 1);
    EXPECT_EQ(announcingThread, workerThread);
}

// Uses no fixture because the default tracker and the standard defaults belong to the whole
// process; the host stored here therefore stays in force after the test.
TEST(BRAnalyticsDefaultTracker, registersItselfAsTheAnalyticsSink)
{
    // Whatever later tests report through the sink stays on this machine.
    DQUserDefaults::standard().setString(BRAnalyticsTracker::HostKey, QStringLiteral("http://127.0.0.1:9"));
    // The cast gives both sides the same pointer type, the sink interface that the tracker
    // implements.
    EXPECT_EQ(DQAnalyticsEvents::sink(), static_cast<DQAnalyticsSink *>(&BRAnalyticsTracker::defaultTracker()));
}

} // namespace
