#pragma once

#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class BRABTester;
class BRAnalyticsRequestQueue;
class DQUserDefaults;

// Usage analytics: every event and screen the application reports becomes one hit of the web
// analytics collection protocol (version 1), sent as a GET of "<host>/collect?..." over HTTPS.
//
// The user default "DQTrackApp" is the switch, followed on every change. While it has no value at
// all (neither stored nor registered) the user has not decided yet: hits are kept, in order, and
// go out with their queue time once analytics is switched on, or are dropped for good when it is
// switched off. "SendData" of the settings store is a separate permission this tracker never reads.
//
// Every event hit is also announced, synchronously on the caller's thread, by the notification
// "AnalyticsEvent" (sender: the tracker) for the debug window, once per property it goes to.
//
// Callers may be on any thread. The tracker itself lives on the main thread: hits are handed to it
// there, which builds their addresses (the screen sizes are a main-thread matter) and sends them
// one at a time.
//
// Settings (user defaults, each with a built-in value): "AnalyticsHost" (scheme and host of the
// collection service), "AnalyticsPropertyID", "AnalyticsDebugPropertyID" (used instead when
// "AnalyticsUseDebugGAID" is true) and "AnalyticsUpgradePropertyID" (the upgrade offer's property).
class BRAnalyticsTracker : public QObject, public DQAnalyticsSink
{
    Q_OBJECT

public:
    // The sizes of the main screen and of the application's main window (empty when there is none).
    struct DisplayInfo
    {
        QSize screenSize;
        QSize mainWindowSize;
    };
    // Set by the interface layer at start-up, called on the main thread for each hit. Without a
    // provider (or when it answers no value) hits carry no "sr" and "vp".
    using DisplayInfoProvider = std::function<std::optional<DisplayInfo>()>;
    using Clock = std::function<QDateTime()>;

    static const QString HostKey;                  // "AnalyticsHost"
    static const QString PropertyIDKey;            // "AnalyticsPropertyID"
    static const QString DebugPropertyIDKey;       // "AnalyticsDebugPropertyID"
    static const QString UpgradePropertyIDKey;     // "AnalyticsUpgradePropertyID"
    static const QString UseDebugPropertyIDKey;    // "AnalyticsUseDebugGAID"
    static const QString DefaultHost;              // "https://www.google-analytics.com"
    static const QString DefaultPropertyID;        // placeholders: the maker sets the real ones
    static const QString DefaultDebugPropertyID;   //   through the settings above
    static const QString DefaultUpgradePropertyID; //

    // The process's tracker on the standard user defaults, made on first use from any thread,
    // moved to the main thread and registered as the analytics sink.
    static BRAnalyticsTracker &defaultTracker();
    // The default tracker's event and screen-view calls as hooks, for the windows whose
    // environments take their analytics as functions.
    static std::function<void(const QVariantMap &parameters)> defaultEventHook();
    static std::function<void(const QString &screen)> defaultViewHook();

    // A tracker of its own (tests); the A/B tester defaults to the shared one. Not registered as the sink.
    explicit BRAnalyticsTracker(DQUserDefaults &defaults, BRABTester *abTester = nullptr, QObject *parent = nullptr);
    ~BRAnalyticsTracker() override;

    // The upgrade offer's property identifier (setting "AnalyticsUpgradePropertyID").
    static QString upgradeOfferPropertyIdentifier();

    static void setDisplayInfoProvider(DisplayInfoProvider provider);

    // Event hit: parameters under the BRAnalyticsParameterKey names. A null value leaves its
    // parameter out; a negative "ev" drops the hit; "cd" given by the caller wins over the screen.
    void trackEventWithParameters(const QVariantMap &parameters) override;
    // The same, and a caller off the main thread waits until the hit has been answered (at most
    // about a minute). On the main thread it cannot wait for the network and returns at once.
    void trackSynchronouslyEventWithParameters(const QVariantMap &parameters);
    // Timing hit ("utc", "utv", "utt", "utl"); it carries no screen name.
    void trackTimingWithParameters(const QVariantMap &parameters);

    // Screens: the current one, and a stack of modal ones whose top names the events while shown.
    void trackView(const QString &screenName);
    void trackViewIfNeeded(const QString &screenName);
    void trackModalView(const QString &screenName);
    void switchToModalView(const QString &screenName);
    void stopTrackingModalView();

    // Copies of the hits to a second property: events of one category, or every screen hit.
    void duplicateEventsForCategory(const QString &category, const QString &toGAID);
    void stopDuplicatingEventsForCategory(const QString &category);
    void duplicateViewsToGAID(const QString &gaid);
    void stopDuplicatingViews();

    // The switch; setEnabled(flag) also stores it as "DQTrackApp". Safe from any thread.
    void setEnabled(bool enabled);
    void setEnabled(bool enabled, bool notifyUserDefaults);
    bool isEnabled() const { return m_enabled.load(); }
    bool isPostponed() const { return m_postponed.load(); }
    bool isSending() const;
    bool isBeta() const;

    void trackPurchase();

    // Called by the application: when launching has finished, and when a window is about to
    // enter full screen (sends the "Interaction" / "Full Screen" event).
    void applicationDidFinishLaunching();
    void windowWillEnterFullScreen();
    QDateTime launchDate() const;

    QString cid() const { return m_cid; }
    QString currentScreen() const;
    QStringList modalScreens() const;
    QString analyticsGAID();
    // The version sent as "av": the short version, with "-<A/B value>" when there is one.
    QString applicationVersion();
    // "Dupliqa/<av> (Macintosh; Intel Mac OS X a_b_c)": the collection service reads this shape;
    // the three numbers are those of the running kernel's version.
    QString userAgentString();

    // The complete address of one hit to one property, without a queue time. Main thread.
    QString requestStringForDictionary(const QVariantMap &parameters, const QString &gaid);

    void setClockForTesting(Clock clock);

private:
    struct Hit
    {
        QVariantMap parameters;
        QStringList gaids;
        bool postponed = false;
        QDateTime madeAt;
        std::function<void()> finished;
    };

    QVariantMap filteredDictionaryForParameters(const QVariantMap &parameters, const QString &hitType,
                                                bool includeContentDescription) const;
    void sendAnalyticsWithParameters(const QVariantMap &parameters, bool useSynchronousRequest);
    void debugEvent(const QVariantMap &parameters, bool isPostponed, const QString &gaid);
    void acceptHit(Hit hit);
    void sendPostponedRequests();
    void dropWaitingRequests();
    void runOnTrackerThread(std::function<void()> fn);
    std::optional<QString> contentDescription() const;
    QString propertySetting(const QString &key, const QString &fallback) const;
    QString collectBaseURL() const;
    QDateTime now() const;

    DQUserDefaults &m_defaults;
    BRABTester *m_abTester;
    const QString m_cid;

    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_postponed{false};
    // Held while the switch changes; recursive because storing the default calls back into setEnabled.
    QRecursiveMutex m_switchMutex;

    mutable QMutex m_stateMutex; // guards the fields below
    QString m_currentScreen;
    QStringList m_modalScreens; // the top is at index 0
    QHash<QString, QString> m_additionalIdentifiers;
    QString m_additionalViewsIdentifier;
    std::optional<QString> m_analyticsGAID;
    std::optional<QString> m_applicationVersion;
    QString m_currentAnalyticsABTesterValue;
    QDateTime m_launchDate;
    Clock m_clock;

    // Tracker thread only.
    struct PostponedRequest
    {
        QString url;
        QDateTime queuedAt;
    };
    std::vector<PostponedRequest> m_postponedRequests; // in the order the hits were made
    BRAnalyticsRequestQueue *m_queue;
};
