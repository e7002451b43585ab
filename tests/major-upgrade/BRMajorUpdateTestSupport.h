#pragma once

#include "BROfferTestServer.h"
#include "engine/services/BRABTester.h"
#include "major-upgrade/BRMajorUpdateWindowController.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Everything an offer check touches, private to one test: its own settings, folders and HTTP
// server, analytics and browser recorded, and an unpacker that lays out a prepared folder (the
// unpacking itself is the unarchiver's business and tested with it). A signature here is the
// SHA-256 of the archive in hex, so a changed byte fails it as a real one would. Its parts are
// public so that the rows of case tables can arrange them.
class BRMajorUpdateTestBase : public ::testing::Test
{
public:
    BRMajorUpdateTestBase();
    ~BRMajorUpdateTestBase() override;

    static QByteArray signatureOf(const QByteArray &archive);

    BRMajorUpdateWindowController::Environment environment();
    BRMajorUpdateWindowController &controller();
    // A check on the controller; its codes land in results().
    void startCheck();
    bool waitForResult(int count = 1);
    bool waitForWindow();

    // Makes the offer due: a start date in the past, the download address on the server.
    void makeOfferDue();
    // Serves the new version's archive (with a good signature unless told otherwise).
    void serveNewVersion(bool signatureMatches = true, bool sendLength = true);
    // Serves a page archive at `path` that unpacks to en/standard.html with `html`.
    void servePages(const QString &path, const QByteArray &html);

    // The folder the fake unpacker copies: "Dupliqa 2.app" with an AppRun that writes the folder it
    // runs in to marker().
    void prepareNewVersionTemplate();
    QString marker() const { return m_tree.filePath(QStringLiteral("launched.txt")); }
    QString applications() const { return m_tree.filePath(QStringLiteral("Applications")); }

    QList<QVariantMap> eventsWithAction(const QString &action) const;

    dqtest::TempTree m_tree;
    DQUserDefaults m_defaults;
    std::unique_ptr<BRABTester> m_tester;
    BROfferTestServer m_server;
    std::unique_ptr<BRMajorUpdateWindowController> m_controller;

    // The configuration the fetch hands on (stored into the settings first, as a fetch does).
    std::optional<QVariantMap> m_configuration;
    int m_fetches = 0;
    double m_appKitVersion = 1404;
    QStringList m_installedIdentifiers;

    // Unpacking: what each run lays out, keyed by destination kind, and how it ends.
    QString m_newVersionTemplate;
    QString m_pagesTemplate;
    BRUnarchiveResult m_unpackResult = BRUnarchiveResult::Done;
    bool m_holdUnpacking = false;
    QList<std::shared_ptr<BRDownloadUnarchiver>> m_heldUnarchivers;
    int m_unpacks = 0;
    int m_verifications = 0;
    std::function<void()> m_onVerify;

    QList<int> m_results;
    QList<QVariantMap> m_events;
    QStringList m_views;
    QStringList m_modalViews;
    QList<QUrl> m_openedUrls;
    bool m_launchSucceeds = true;
    bool m_realLaunch = true;
    QList<QStringList> m_launches;
    int m_terminations = 0;

    // Finishes a held unpacking run as the unarchiver would.
    void completeHeldUnpacking();
};
