#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class DQUserDefaults;
class QNetworkAccessManager;

// Signs an address up for the maker's newsletter: one GET of
// "<site>/backend/dupliqasignup?email=<address>&<site-link arguments>&site=1", every value
// percent-encoded. Only a 2xx answer counts as a sign-up; anything else (no connection, an error
// status) leaves the address in the user defaults for a retry at the next start-up.
//
// Each window listens to the subscriber it made (subscriptionFinished), so a retry running at
// start-up can never answer a window the user is working in. The two notifications are still
// posted for anyone else who wants to know (sender: the subscriber, no object).
//
// Main thread only; the request runs asynchronously and reports on the main thread.
class DQEmailSubscriber : public QObject
{
    Q_OBJECT

public:
    static const QString SubscribeConnectionOKNotification;     // "DQSubscribeConnectionOK"
    static const QString SubscribeConnectionFailedNotification; // "DQSubscribeConnectionFailed"
    static const QString NeedToSubscribeUserKey;                // "NeedToSubscribeUser"
    static const QString UserSubscriptionEmailKey;              // "UserSubscriptionEmail"
    static const QString SignUpPath;                            // "/backend/dupliqasignup"
    static constexpr int MaximumAddressLength = 254;
    static constexpr int RequestTimeoutMilliseconds = 60000;

    struct Environment
    {
        // Default: the standard user defaults.
        DQUserDefaults *defaults = nullptr;
        // The maker's site, scheme and host without a trailing slash. Default: the settings store's.
        std::function<QString()> siteHost;
        // The site-link arguments, already encoded. Default: the settings store's.
        std::function<QString()> siteArguments;
    };

    explicit DQEmailSubscriber(QObject *parent = nullptr);
    explicit DQEmailSubscriber(Environment environment, QObject *parent = nullptr);
    ~DQEmailSubscriber() override;

    // Sends the sign-up of `address` (as typed, unescaped). An address that fails the checks of
    // isAcceptableAddress() is not sent and reports a failure without keeping anything to retry.
    void subscribeEmail(const QString &address);

    // The address of the current (or last) request, as typed.
    QString userEmail() const { return m_userEmail; }
    bool isSubscribing() const { return m_reply != nullptr; }

    // A plausible address: one "@" with text on both sides, no spaces or control characters, at most
    // MaximumAddressLength characters. The site does the real check.
    static bool isAcceptableAddress(const QString &address);
    // The sign-up address for the site, the address and the encoded site-link arguments.
    static QUrl subscriptionURL(const QString &siteHost, const QString &address, const QString &siteArguments);

    // At start-up: when a sign-up failed before ("NeedToSubscribeUser" YES), a subscriber already
    // sending the stored address; null when nothing is pending. Keep it until it has finished.
    static std::unique_ptr<DQEmailSubscriber> retryPendingSubscription();
    static std::unique_ptr<DQEmailSubscriber> retryPendingSubscription(Environment environment);

Q_SIGNALS:
    // The request has ended; succeeded only for a 2xx answer. Emitted once per subscribeEmail().
    void subscriptionFinished(bool succeeded);

private:
    void replyFinished(QNetworkReply *reply);
    void finish(bool succeeded, bool keepForRetry);

    Environment m_environment;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QString m_userEmail;
};
