/*
 * Checks the newsletter sign-up from the typed address to the request on the wire and to what is
 * kept for a later try. Each test runs a subscriber against a small local HTTP server whose status
 * line decides the outcome, then reads the request lines received and the stored settings. The
 * settings carry a failed sign-up from one subscriber to the next: a failure stores a flag and the
 * address, and retryPendingSubscription starts again from them. Sending is asynchronous, so the
 * tests wait for the subscriptionFinished signal.
 */
#include "shell/DQEmailSubscriber.h"

#include "DQWebTestSupport.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Already escaped. The subscriber must append this text as it stands: escaping it again would turn
// %2F into %252F.
const QString siteArguments = QStringLiteral("product=Dupliqa&version=1.0&cid=a%2Fb");

class DQEmailSubscriberTest : public ::testing::Test
{
protected:
    // Each subscriber made from this shares the fixture's settings, which lets one test play
    // several launches of the program. The host is captured by value because the caller's string
    // may be a temporary.
    DQEmailSubscriber::Environment environment(const QString &host)
    {
        DQEmailSubscriber::Environment environment;
        environment.defaults = &m_defaults;
        environment.siteHost = [host] { return host; };
        environment.siteArguments = [] { return siteArguments; };
        return environment;
    }

    // Sends one sign-up and waits for its end; answers whether it succeeded.
    bool subscribe(DQEmailSubscriber &subscriber, const QString &address)
    {
        // The spy is attached before the call, because a refused address may end the sign-up
        // before subscribeEmail returns.
        QSignalSpy finished(&subscriber, &DQEmailSubscriber::subscriptionFinished);
        subscriber.subscribeEmail(address);
        EXPECT_TRUE(dqtest::spinUntil([&] { return finished.count() > 0; }, 10s));
        EXPECT_EQ(finished.count(), 1);
        // The list is empty after a timeout; the check keeps first() from being called on it and
        // reports a failure.
        return !finished.isEmpty() && finished.first().first().toBool();
    }

    dqtest::TempTree m_tree;
    DQUserDefaults m_defaults{m_tree.filePath(QStringLiteral("defaults.plist"))};
};

TEST_F(DQEmailSubscriberTest, theRequestCarriesTheAddressAsOneEncodedValue)
{
    struct Case
    {
        const char *address;
        const char *encoded;
    };
    // A bare "+" in a query is commonly read as a space, and "&" would end the value, so both must
    // be escaped. In the last row the letter U+00FC is written as its two UTF-8 bytes C3 BC. A hex
    // escape takes in each hex digit that follows; it ends here only because "r" is not one.
    const Case cases[] = {
        {"a+b&c@example.com", "a%2Bb%26c%40example.com"},
        {"plain@example.com", "plain%40example.com"},
        {"x=1;y@example.org", "x%3D1%3By%40example.org"},
        {"j\xc3\xbcrgen@example.de", "j%C3%BCrgen%40example.de"},
    };
    for (const Case &c : cases) {
        // A new server for each address, so its list of requests starts empty and must hold
        // exactly one.
        webtest::LocalHttpServer server("204 No Content");
        DQEmailSubscriber subscriber(environment(server.host()));
        EXPECT_TRUE(subscribe(subscriber, QString::fromUtf8(c.address))) << c.address;
        ASSERT_EQ(server.requestLines().size(), 1) << c.address;
        // The whole line is compared, which fixes the order as well: the address first, then the
        // site arguments unchanged, then site=1.
        EXPECT_EQ(server.requestLines().first(), QByteArray("GET /backend/dupliqasignup?email=") + c.encoded +
                                                     "&product=Dupliqa&version=1.0&cid=a%2Fb&site=1 HTTP/1.1")
            << c.address;
    }
}

TEST_F(DQEmailSubscriberTest, onlyATwoHundredAnswerIsASignUp)
{
    struct Case
    {
        QByteArray statusLine;
        bool succeeded;
    };
    const Case cases[] = {
        {"204 No Content", true}, {"200 OK", true}, {"500 Internal Server Error", false},
        {"404 Not Found", false}, {"", false}, // the connection closes without an answer
    };
    for (const Case &c : cases) {
        // A failed case leaves the flag and the address behind, so both are removed before the
        // next one.
        m_defaults.removeObject(DQEmailSubscriber::NeedToSubscribeUserKey);
        m_defaults.removeObject(DQEmailSubscriber::UserSubscriptionEmailKey);
        webtest::LocalHttpServer server(c.statusLine);
        DQEmailSubscriber subscriber(environment(server.host()));
        EXPECT_EQ(subscribe(subscriber, QStringLiteral("a+b@example.com")), c.succeeded) << c.statusLine.data();
        // The flag is written after a success too, as false. Without this check a missing key
        // would look the same, since it also reads as false.
        ASSERT_TRUE(m_defaults.contains(DQEmailSubscriber::NeedToSubscribeUserKey)) << c.statusLine.data();
        EXPECT_EQ(m_defaults.boolForKey(DQEmailSubscriber::NeedToSubscribeUserKey), !c.succeeded)
            << c.statusLine.data();
        // A failure keeps the address as typed, so the retry escapes it exactly once.
        EXPECT_EQ(m_defaults.stringForKey(DQEmailSubscriber::UserSubscriptionEmailKey),
                  c.succeeded ? QString() : QStringLiteral("a+b@example.com"))
            << c.statusLine.data();
    }
}

TEST_F(DQEmailSubscriberTest, anUnreachableSiteIsAFailureAndTheNotificationsSaySo)
{
    QStringList posted;
    // Listens widely and sorts by the prefix of the name. The names are gathered in posting order,
    // so the failure has to come before the success.
    const auto observer = DQNotificationCenter::defaultCenter().addObserver(
        QString(), nullptr, nullptr, [&](const DQNotification &notification) {
            if (notification.name.startsWith(QLatin1String("DQSubscribe")))
                posted.append(notification.name);
        });
    // Port 0 lets the system choose a free port. The probe closes at the end of the block, leaving
    // a port number on which nothing listens, so the connection is refused at once instead of
    // timing out.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    DQEmailSubscriber failing(environment(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    EXPECT_FALSE(subscribe(failing, QStringLiteral("me@example.com")));
    webtest::LocalHttpServer server("200 OK");
    DQEmailSubscriber working(environment(server.host()));
    EXPECT_TRUE(subscribe(working, QStringLiteral("me@example.com")));
    // Removed before the test ends, because the callback refers to the local list.
    DQNotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(posted,
              QStringList({QStringLiteral("DQSubscribeConnectionFailed"), QStringLiteral("DQSubscribeConnectionOK")}));
}

TEST_F(DQEmailSubscriberTest, anImplausibleAddressIsNeverSentNorKeptForRetry)
{
    // Each entry breaks one rule: nothing at all, no @, two of them, an empty part before or after
    // it, a space, a line break, an invisible character (U+200B), and a length of 262 characters,
    // 250 plus the 12 of "@example.com".
    const QString addresses[] = {
        QString(),
        QStringLiteral("no-at-sign"),
        QStringLiteral("two@at@example.com"),
        QStringLiteral("@example.com"),
        QStringLiteral("me@"),
        QStringLiteral("me @example.com"),
        QStringLiteral("me@example.com\n"),
        QStringLiteral("me\u200b@example.com"),
        QString(250, QLatin1Char('a')) + QStringLiteral("@example.com"),
    };
    webtest::LocalHttpServer server("200 OK");
    for (const QString &address : addresses) {
        EXPECT_FALSE(DQEmailSubscriber::isAcceptableAddress(address)) << address.toStdString();
        DQEmailSubscriber subscriber(environment(server.host()));
        // A refused address still ends with one finished signal, carrying false, so a caller
        // waiting for the end is not left hanging.
        EXPECT_FALSE(subscribe(subscriber, address)) << address.toStdString();
    }
    // Gives a request sent by mistake time to arrive before the list is checked for being empty.
    dqtest::spinFor(100ms);
    EXPECT_TRUE(server.requestLines().isEmpty());
    EXPECT_FALSE(m_defaults.contains(DQEmailSubscriber::NeedToSubscribeUserKey));
    EXPECT_FALSE(m_defaults.contains(DQEmailSubscriber::UserSubscriptionEmailKey));
    EXPECT_TRUE(DQEmailSubscriber::isAcceptableAddress(QStringLiteral("first.last+tag@sub.example.co.uk")));
}

TEST_F(DQEmailSubscriberTest, aPendingSignUpIsRetriedUntilItGoesThrough)
{
    webtest::LocalHttpServer server("503 Service Unavailable");
    // With nothing stored there is nothing to retry, and no subscriber is made.
    EXPECT_EQ(DQEmailSubscriber::retryPendingSubscription(environment(server.host())), nullptr);

    DQEmailSubscriber first(environment(server.host()));
    EXPECT_FALSE(subscribe(first, QStringLiteral("a+b@example.com")));

    // Two later launches: the first meets the 503 again and must keep the sign-up pending, the
    // second meets the 200 and clears it.
    for (int launch = 0; launch < 2; ++launch) {
        if (launch == 1)
            server.setStatusLine("200 OK");
        auto retry = DQEmailSubscriber::retryPendingSubscription(environment(server.host()));
        ASSERT_NE(retry, nullptr);
        // The spy can only be attached once the retry is under way, so the end must not be
        // signalled before retryPendingSubscription returns.
        QSignalSpy finished(retry.get(), &DQEmailSubscriber::subscriptionFinished);
        ASSERT_TRUE(dqtest::spinUntil([&] { return finished.count() > 0; }, 10s));
        EXPECT_EQ(finished.first().first().toBool(), launch == 1);
    }
    // One first attempt and two retries; the calls that returned null sent nothing.
    ASSERT_EQ(server.requestLines().size(), 3);
    // The same bytes as the first attempt. Had the address been stored in escaped form, the retry
    // would send a%252Bb instead of a%2Bb.
    EXPECT_EQ(server.requestLines().at(2), server.requestLines().at(0));
    EXPECT_TRUE(server.requestLines().at(2).contains("email=a%2Bb%40example.com&"));
    EXPECT_FALSE(m_defaults.boolForKey(DQEmailSubscriber::NeedToSubscribeUserKey));
    EXPECT_EQ(DQEmailSubscriber::retryPendingSubscription(environment(server.host())), nullptr);
}

TEST_F(DQEmailSubscriberTest, aStoredAddressThatCanNeverBeSentIsDropped)
{
    // Writes the pending state by hand, since subscribeEmail would refuse this address and store
    // nothing.
    m_defaults.setBool(DQEmailSubscriber::NeedToSubscribeUserKey, true);
    m_defaults.setString(DQEmailSubscriber::UserSubscriptionEmailKey, QStringLiteral("broken address"));
    webtest::LocalHttpServer server("200 OK");
    EXPECT_EQ(DQEmailSubscriber::retryPendingSubscription(environment(server.host())), nullptr);
    // Both keys are removed here, unlike after a successful sign-up, which leaves the flag in
    // place as false. Otherwise each launch would meet the same unusable address again.
    EXPECT_FALSE(m_defaults.contains(DQEmailSubscriber::NeedToSubscribeUserKey));
    EXPECT_FALSE(m_defaults.contains(DQEmailSubscriber::UserSubscriptionEmailKey));
}

TEST_F(DQEmailSubscriberTest, aNewRequestReplacesTheRunningOne)
{
    webtest::LocalHttpServer server("200 OK");
    DQEmailSubscriber subscriber(environment(server.host()));
    QSignalSpy finished(&subscriber, &DQEmailSubscriber::subscriptionFinished);
    subscriber.subscribeEmail(QStringLiteral("first@example.com"));
    subscriber.subscribeEmail(QStringLiteral("second@example.com"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return finished.count() > 0; }, 10s));
    // Leaves time for a late signal from the replaced request; only the second one may report an
    // end.
    dqtest::spinFor(200ms);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(subscriber.userEmail(), QStringLiteral("second@example.com"));
    // Whether the first request reached the server before it was replaced is a matter of timing,
    // so only the last line is checked, not the count.
    ASSERT_FALSE(server.requestLines().isEmpty());
    EXPECT_TRUE(server.requestLines().last().contains("email=second%40example.com&"));
}

} // namespace
