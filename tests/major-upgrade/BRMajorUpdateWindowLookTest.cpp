#include "BRMajorUpdateTestSupport.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "major-upgrade/BRMajorUpdateInterface.h"
#include "major-upgrade/BRMajorUpdateScriptBridge.h"
#include "major-upgrade/BRMajorUpdateWindow.h"
#include "major-upgrade/BRRemoteConfiguration.h"
#include "major-upgrade/BRUpgradeButton.h"
#include "major-upgrade/BRWebContentIgnoreView.h"
#include "platform/ui/DQWebPage.h"
#include "platform/ui/DQWebView.h"
#include "shell/DQWebTestSupport.h"

#include <QImage>
#include <QMetaMethod>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Config = BRRemoteConfiguration;
using Controller = BRMajorUpdateWindowController;

// Where a person can look at the window (DUPLIQA_OFFER_SNAPSHOTS set), or nowhere.
void saveSnapshot(const QImage &image, const QString &name)
{
    if (!qEnvironmentVariableIsEmpty("DUPLIQA_OFFER_SNAPSHOTS"))
        image.save(QStringLiteral("/tmp/offer-%1.png").arg(name));
}

QImage grabWindow(BRMajorUpdateInterface *ui)
{
    return ui->window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// A page that talks to the bridge the way the real offer pages do.
const QByteArray offerPage = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<style>
 html, body { margin: 0; height: 100%; background: #0d2a4a; color: white; font-family: sans-serif; }
 h1 { margin: 0; padding: 60px 40px 10px; font-size: 30px; }
 p { padding: 0 40px; font-size: 15px; }
 input { margin: 10px 40px; width: 200px; }
 button { margin: 20px 40px; padding: 8px 20px; background: #4fb532; color: white; border: 0; border-radius: 5px; }
</style></head>
<body>
<h1 id="title">Spring offer: Dupliqa 2</h1>
<p>Cleaner, faster, and free to try.</p>
<input id="field" type="text" value="">
<button id="get" onclick="window.controller.webDownload()">Get it</button>
<script>
 window.bridgeReady = false;
 new QWebChannel(qt.webChannelTransport, function (channel) {
   window.controller = channel.objects.controller;
   // The channel's own helpers and the "name()" spellings of the same methods aside.
   var helpers = ['propertyUpdate', 'signalEmitted', 'unwrapProperties', 'unwrapQObject'];
   window.bridgeMethods = Object.keys(channel.objects.controller).filter(function (k) {
     return typeof channel.objects.controller[k] === 'function' && k.indexOf('(') < 0 && helpers.indexOf(k) < 0;
   }).sort().join(',');
   window.bridgeReady = true;
 });
</script>
</body></html>)html";

class BRMajorUpdateWindowLookTest : public BRMajorUpdateTestBase
{
protected:
    bool webWorks()
    {
        QString why;
        if (webtest::webEngineWorks(&why))
            return true;
        m_skipReason = why;
        return false;
    }
    // A check that shows the cached offer page.
    void showWebOffer()
    {
        makeOfferDue();
        const QString path = QStringLiteral("/offers/Spring.zip");
        servePages(path, offerPage);
        m_defaults.setInteger(Config::UpgradeUseViewURLKey, 2);
        m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(path));
        startCheck();
        ASSERT_TRUE(waitForWindow());
        ASSERT_EQ(controller().welcomeView(), controller().interface()->webWelcomeView());
    }
    QWebEnginePage *page() { return controller().interface()->webWelcomeContentView()->page(); }

    QString m_skipReason;
};

TEST_F(BRMajorUpdateWindowLookTest, NativeContentLooksTheWayItShould)
{
    makeOfferDue();
    startCheck();
    ASSERT_TRUE(waitForWindow());
    BRMajorUpdateInterface *ui = controller().interface();
    const QImage image = grabWindow(ui);
    saveSnapshot(image, QStringLiteral("native"));
    ASSERT_EQ(image.size(), QSize(600, 380) * image.devicePixelRatio());
    // Rounded corners: the very corner is see-through, the inside is the dark picture.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const QColor inside = image.pixelColor(300, 20);
    EXPECT_EQ(inside.alpha(), 255);
    EXPECT_LT(inside.lightness(), 100);
    // The call to action is green; its title is white text over it.
    const QRect download = ui->downloadButton()->geometry();
    const QColor button = image.pixelColor(download.left() + 3, download.center().y());
    EXPECT_GT(button.green(), button.red() + 40);
    EXPECT_GT(download.width(), ui->downloadButton()->titleTextField()->sizeHint().width() + 20);
}

TEST_F(BRMajorUpdateWindowLookTest, WebContentShowsTheCachedPageWithItsBridge)
{
    if (!webWorks())
        GTEST_SKIP() << m_skipReason.toStdString();
    showWebOffer();
    EXPECT_EQ(m_views, QStringList{QStringLiteral("Spring Upgrade Screen C3 Trial")});
    EXPECT_TRUE(m_modalViews.isEmpty());
    EXPECT_EQ(controller().interface()->webIgnoreView()->excludeList(), 1u);
    ASSERT_TRUE(webtest::waitForScript(page(), QStringLiteral("window.bridgeReady === true")));
    // Exactly the three commands, and the channel's deleteLater, which it refuses for an object we
    // registered: the bridge outlives the page's attempt below.
    EXPECT_EQ(webtest::evaluate(page(), QStringLiteral("window.bridgeMethods")).toString().toStdString(),
              "back,deleteLater,webDownload,webOpenMAS");
    webtest::evaluate(page(), QStringLiteral("window.controller.deleteLater(); true"));
    dqtest::spinFor(150ms);
    const QImage image = grabWindow(controller().interface());
    saveSnapshot(image, QStringLiteral("web"));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    // The page's Download goes through the bridge to the same download as the native button.
    serveNewVersion();
    m_holdUnpacking = true;
    webtest::evaluate(page(), QStringLiteral("window.controller.webDownload(); true"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return !m_heldUnarchivers.isEmpty(); }, 10000ms));
    EXPECT_EQ(eventsWithAction(QStringLiteral("Click Download")).size(), 1);
    controller().cancelAction();
}

TEST_F(BRMajorUpdateWindowLookTest, BackRebuildsTheContentAndIsReportedWithoutLabel)
{
    if (!webWorks())
        GTEST_SKIP() << m_skipReason.toStdString();
    showWebOffer();
    ASSERT_TRUE(webtest::waitForScript(page(), QStringLiteral("window.bridgeReady === true")));
    webtest::evaluate(page(), QStringLiteral("window.controller.back(); true"));
    ASSERT_TRUE(dqtest::spinUntil([&] { return !eventsWithAction(QStringLiteral("Click Back")).isEmpty(); }));
    const QVariantMap back = eventsWithAction(QStringLiteral("Click Back")).constFirst();
    EXPECT_FALSE(back.contains(BRAnalyticsEventLabel));
    EXPECT_EQ(back.value(BRAnalyticsEventCategory).toString(), QStringLiteral("Spring"));
    // The web page again, preferred as before.
    EXPECT_EQ(controller().welcomeView(), controller().interface()->webWelcomeView());
    EXPECT_EQ(m_views.size(), 2);
    EXPECT_TRUE(controller().isRunning());
}

TEST_F(BRMajorUpdateWindowLookTest, StoreCommandFromThePageEndsWithZero)
{
    if (!webWorks())
        GTEST_SKIP() << m_skipReason.toStdString();
    showWebOffer();
    ASSERT_TRUE(webtest::waitForScript(page(), QStringLiteral("window.bridgeReady === true")));
    webtest::evaluate(page(), QStringLiteral("window.controller.webOpenMAS(); true"));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(m_results, QList<int>{Controller::StoreOpened});
    EXPECT_EQ(m_openedUrls.size(), 1);
}

TEST_F(BRMajorUpdateWindowLookTest, MissingCachedPageFallsBackToTheNativeContent)
{
    makeOfferDue();
    m_defaults.setInteger(Config::UpgradeUseViewURLKey, 7);
    m_defaults.setString(Config::UpgradeViewURLKey, m_server.url(QStringLiteral("/p.zip")));
    // The cache claims the address, but its pages are gone.
    m_defaults.setString(Controller::UpgradeViewCacheURLKey, m_server.url(QStringLiteral("/p.zip")));
    startCheck();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(controller().welcomeView(), controller().interface()->trialWelcomeView());
    // The web screen was still reported (with "Web" for an option without a letter), then the native one.
    EXPECT_EQ(m_views, QStringList{QStringLiteral("p Upgrade Screen Web3 Trial")});
    EXPECT_EQ(m_modalViews, QStringList{Controller::NativeScreenName});
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(BRMajorUpdateWindowLookTest, ProgressPanelReadsDownloadingAndOffersCancel)
{
    makeOfferDue();
    serveNewVersion();
    m_server.route(QStringLiteral("/Dupliqa2.zip"), BROfferTestServer::Route{QByteArray(), "200 OK", true, true});
    startCheck();
    ASSERT_TRUE(waitForWindow());
    controller().downloadAction();
    BRMajorUpdateInterface *ui = controller().interface();
    QWidget *panel = ui->downloadProgressPanel();
    ASSERT_TRUE(panel->isVisible());
    QImage downloading = panel->grab().toImage();
    saveSnapshot(downloading, QStringLiteral("panel-downloading"));
    EXPECT_EQ(ui->statusTextField()->text(), QStringLiteral("Downloading Dupliqa 2…"));
    EXPECT_TRUE(ui->launchButton()->isEnabled());
    EXPECT_EQ(ui->launchButton()->text(), QStringLiteral("Cancel"));
    controller().cancelAction();
    EXPECT_FALSE(panel->isVisible());
}

TEST(BRMajorUpdateScriptBridgeTest, OffersThePagesExactlyThreeCommands)
{
    BRMajorUpdateScriptBridge bridge(nullptr);
    QStringList invokable;
    const QMetaObject *meta = bridge.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        invokable.append(QString::fromLatin1(meta->method(i).name()));
    invokable.sort();
    EXPECT_EQ(invokable,
              (QStringList{QStringLiteral("back"), QStringLiteral("webDownload"), QStringLiteral("webOpenMAS")}));
}

} // namespace
