/*
 * Sends a newsletter sign-up as one GET request and remembers a failed one in the user defaults.
 * subscribeEmail() checks the address, builds the URL and starts the request; replyFinished()
 * judges the answer, and finish() updates the defaults before telling listeners. Failures found
 * before sending go to finish() too, but from a later turn of the event loop.
 * retryPendingSubscription() reads what finish() stored and sends it again through a new
 * subscriber. m_reply marks the one request that may still report.
 */
#include "shell/DQEmailSubscriber.h"

#include "engine/services/DQPreferences.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQNotificationCenter.h"
#include "platform/DQUserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

const QString DQEmailSubscriber::SubscribeConnectionOKNotification = QStringLiteral("DQSubscribeConnectionOK");
const QString DQEmailSubscriber::SubscribeConnectionFailedNotification = QStringLiteral("DQSubscribeConnectionFailed");
const QString DQEmailSubscriber::NeedToSubscribeUserKey = QStringLiteral("NeedToSubscribeUser");
const QString DQEmailSubscriber::UserSubscriptionEmailKey = QStringLiteral("UserSubscriptionEmail");
const QString DQEmailSubscriber::SignUpPath = QStringLiteral("/backend/dupliqasignup");

namespace {

// Fills only what the caller left unset, so a single entry can be replaced on its own. Completing
// an environment twice changes nothing, which lets both the retry and the constructor do it.
DQEmailSubscriber::Environment completed(DQEmailSubscriber::Environment environment)
{
    if (!environment.defaults)
        environment.defaults = &DQUserDefaults::standard();
    if (!environment.siteHost)
        environment.siteHost = [] { return DQPreferences::sharedInstance().siteHost(); };
    if (!environment.siteArguments)
        environment.siteArguments = [] { return DQPreferences::sharedInstance().defaultSiteArguments(); };
    return environment;
}

} // namespace

DQEmailSubscriber::DQEmailSubscriber(QObject *parent) : DQEmailSubscriber(Environment{}, parent) {}

DQEmailSubscriber::DQEmailSubscriber(Environment environment, QObject *parent)
    : QObject(parent), m_environment(completed(std::move(environment))), m_network(new QNetworkAccessManager(this))
{}

DQEmailSubscriber::~DQEmailSubscriber()
{
    // A request still running is abandoned with its subscriber; its answer has nobody left to tell.
    if (m_reply) {
        // abort() emits finished at once, so disconnecting first keeps replyFinished() from
        // running on a subscriber being destroyed. The reply itself is freed with its network
        // manager, a child of this object.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool DQEmailSubscriber::isAcceptableAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > MaximumAddressLength)
        return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Rejects a missing "@" (-1), a leading one as in "@b", a trailing one as in "a@", and a
    // second one as in "a@b@c".
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (const QChar c : address) {
        const QChar::Category category = c.category();
        // The format category covers invisible characters such as the zero-width space, which
        // isSpace() does not report.
        if (c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

QUrl DQEmailSubscriber::subscriptionURL(const QString &siteHost, const QString &address, const QString &siteArguments)
{
    // The address is escaped completely, "+" and "&" included, so it stays one value; the site-link
    // arguments arrive escaped value by value already.
    QByteArray query = "email=" + QUrl::toPercentEncoding(address);
    if (!siteArguments.isEmpty())
        query += '&' + siteArguments.toUtf8();
    query += "&site=1";
    return QUrl::fromEncoded(siteHost.toUtf8() + SignUpPath.toUtf8() + '?' + query, QUrl::StrictMode);
}

void DQEmailSubscriber::subscribeEmail(const QString &address)
{
    if (m_reply) {
        // Only the latest request of a subscriber reports.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Set before the checks, so userEmail() also names an address that was refused; finish()
    // stores this value for a retry.
    m_userEmail = address;
    if (!isAcceptableAddress(address)) {
        DQLog::write(QStringLiteral("Newsletter sign-up not sent: the address is not usable."));
        // Reported after the caller returns, as a request's answer would be.
        DQMainThread::runAfter(this, 0, [this] { finish(false, false); });
        return;
    }
    const QUrl url = subscriptionURL(m_environment.siteHost(), address, m_environment.siteArguments());
    if (!url.isValid()) {
        DQLog::write(QStringLiteral("Newsletter sign-up not sent: the site address is not usable."));
        // Here the address passed its check and only the site was unusable, so it is kept for a
        // retry.
        DQMainThread::runAfter(this, 0, [this] { finish(false, true); });
        return;
    }
    QNetworkRequest request(url);
    // A request that stalls this long is aborted and arrives in replyFinished() as an ordinary
    // failure.
    request.setTransferTimeout(RequestTimeoutMilliseconds);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void DQEmailSubscriber::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before finish(), so a listener sees isSubscribing() false and can start another
    // sign-up from its slot. The local pointer stays valid, because deleteLater() waits for the
    // event loop.
    m_reply = nullptr;
    // Without an HTTP answer the attribute is empty and the status becomes 0, which fails the
    // range check below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool succeeded = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!succeeded)
        // Not the error text: it quotes the address, which has no place in the log.
        DQLog::format(QStringLiteral("Newsletter sign-up failed (status %d, network error %d)."), status,
                      int(reply->error()));
    finish(succeeded, true);
}

// When both arguments are false the defaults stay untouched, so refusing a mistyped address does
// not discard an earlier sign-up still waiting for its retry.
void DQEmailSubscriber::finish(bool succeeded, bool keepForRetry)
{
    DQUserDefaults &defaults = *m_environment.defaults;
    if (succeeded) {
        defaults.setBool(NeedToSubscribeUserKey, false);
        // Nothing is left to retry, so the address need not stay on disk.
        defaults.removeObject(UserSubscriptionEmailKey);
    } else if (keepForRetry) {
        defaults.setString(UserSubscriptionEmailKey, m_userEmail);
        defaults.setBool(NeedToSubscribeUserKey, true);
    }
    DQNotificationCenter::defaultCenter().post(
        succeeded ? SubscribeConnectionOKNotification : SubscribeConnectionFailedNotification, this);
    Q_EMIT subscriptionFinished(succeeded);
}

std::unique_ptr<DQEmailSubscriber> DQEmailSubscriber::retryPendingSubscription()
{
    return retryPendingSubscription(Environment{});
}

std::unique_ptr<DQEmailSubscriber> DQEmailSubscriber::retryPendingSubscription(Environment environment)
{
    // Completed here already, because the defaults are read before there is a subscriber.
    environment = completed(std::move(environment));
    if (!environment.defaults->boolForKey(NeedToSubscribeUserKey))
        return nullptr;
    const QString address = environment.defaults->stringForKey(UserSubscriptionEmailKey);
    if (!isAcceptableAddress(address)) {
        // Retrying could never succeed; drop the pending sign-up instead of failing at every start-up.
        environment.defaults->removeObject(NeedToSubscribeUserKey);
        environment.defaults->removeObject(UserSubscriptionEmailKey);
        return nullptr;
    }
    auto subscriber = std::make_unique<DQEmailSubscriber>(std::move(environment));
    // The stored flag and address stay in place during the request and go only on success, so
    // quitting midway leaves the sign-up pending.
    subscriber->subscribeEmail(address);
    return subscriber;
}
