/*
 * Checks which addresses a web view shows itself, which it hands to the external opener and which
 * it refuses. The fixture writes a few pages into a temporary folder, makes the view trust the
 * inner folder and collects whatever reaches the opener in m_opened. Tests then load or click, and
 * compare m_opened with the address the view still shows. Loading and clicking are asynchronous,
 * so the helpers spin the event loop before anything is compared. Where the engine cannot run, the
 * tests skip.
 */
#include "platform/ui/DQWebView.h"

#include "DQWebTestSupport.h"
#include "platform/ui/DQWebPage.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWebChannel>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A page of links, kept in a folder the view trusts as it would trust its cache of offer pages.
const QByteArray linksPage = R"(<!DOCTYPE html><html><body>
<a id="https" href="https://example.com/offer?x=1&amp;y=2">https</a>
<a id="http" href="http://example.org/">http</a>
<a id="blank" target="_blank" href="https://example.net/new">new window</a>
<a id="ftp" href="ftp://example.com/file">ftp</a>
<a id="mail" href="mailto:someone@example.com">mail</a>
<a id="file" href="file:///etc/hosts">file</a>
<a id="data" href="data:text/html,<p>hi</p>">data</a>
<a id="sibling" href="second.html">sibling</a>
<img id="picture" src="picture.svg" width="20" height="20">
</body></html>)";

class DQWebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        // A skip here leaves m_view null and the test body does not run, but TearDown still does;
        // resetting a null pointer there does no harm.
        if (!webtest::webEngineWorks(&why))
            GTEST_SKIP() << "Web pages cannot be shown in this environment: " << why.toStdString();
        m_folder = m_tree.mkdir(QStringLiteral("cache"));
        m_page = QUrl::fromLocalFile(m_tree.write(QStringLiteral("cache/links.html"), linksPage));
        m_tree.write(QStringLiteral("cache/second.html"), "<p id='second'>second</p>");
        m_tree.write(
            QStringLiteral("cache/picture.svg"),
            "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect width='20' height='20'/></svg>");
        // Lies beside the cache folder, not in it, so it is a real file that the trusted folder
        // does not cover.
        m_tree.write(QStringLiteral("outside.html"), "<p>outside</p>");
        m_view = std::make_unique<DQWebView>();
        m_view->resize(400, 300);
        m_view->webPage()->addTrustedFolder(m_folder);
        // Records the address instead of starting a browser.
        m_view->webPage()->setExternalOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
    }

    void TearDown() override
    {
        // The view has to go while m_opened still exists, because its opener appends to that list
        // and members declared later are destroyed first. Deletions posted along the way are then
        // carried out here and do not leak into the next test.
        m_view.reset();
        dqtest::spinFor(50ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool load(const QUrl &url)
    {
        // The spy is attached before the load starts, so a quick finish cannot be missed. Only the
        // first signal counts: a failed load and no signal within 20 s both give false.
        QSignalSpy finished(m_view.get(), &QWebEngineView::loadFinished);
        m_view->loadPage(url);
        return dqtest::spinUntil([&] { return !finished.isEmpty(); }, 20s) && finished.first().first().toBool();
    }

    QVariant evaluate(const QString &script) { return webtest::evaluate(m_view->page(), script); }
    bool waitForScript(const QString &script) { return webtest::waitForScript(m_view->page(), script); }

    // A click of the user's own, which may open a new window (a script's click may not).
    void clickLinkByMouse(const QString &id)
    {
        // Asks the page for the middle of the link. The page's coordinates are used as the
        // widget's own, which holds while the page is neither zoomed nor scrolled.
        const QVariantList rect =
            evaluate(QStringLiteral("(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                         .arg(id))
                .toList();
        // An unknown id makes the script throw, which gives an empty list here. The assertion
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(rect.size(), 2);
        // The view takes its input through a child widget, its focus proxy; a click sent to the
        // view itself would not reach the page.
        QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view.get();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(rect.at(0).toInt(), rect.at(1).toInt()));
        // A refused link gives no signal to wait for, so a fixed pause has to do.
        dqtest::spinFor(300ms);
    }

    void clickLink(const QString &id)
    {
        evaluate(QStringLiteral("document.getElementById('%1').click()").arg(id));
        dqtest::spinFor(300ms);
    }

    dqtest::TempTree m_tree;
    QString m_folder;
    QUrl m_page;
    std::unique_ptr<DQWebView> m_view;
    QList<QUrl> m_opened;
};

TEST(DQWebPageTest, onlyOurOwnPagesAreTrusted)
{
    QString why;
    if (!webtest::webEngineWorks(&why))
        GTEST_SKIP() << "Web pages cannot be shown in this environment: " << why.toStdString();
    DQWebPage page;
    page.addTrustedFolder(QStringLiteral("/tmp/dupliqa-cache"));
    struct Case
    {
        const char *url;
        bool trusted;
    };
    // The false rows try to get round the rule: dot segments, plain and as %2E%2E, a host in the
    // qrc address, and a folder whose name merely begins like the trusted one.
    // "/tmp/dupliqa-cache-other" shares the prefix but not the separator after it, so a bare text
    // comparison would wrongly pass it. The folder itself, without a file, is not trusted either.
    const Case cases[] = {
        {"qrc:/pages/welcome_tutorial.html", true},
        {"qrc:///pages/subscription.html#5", true},
        {"qrc:/pages/", false},
        {"qrc:/pages/../strings/Localizable.strings", false},
        {"qrc:/pages/%2E%2E/strings/Localizable.strings", false},
        {"qrc:/strings/Localizable.strings", false},
        {"qrc://evil/pages/welcome_tutorial.html", false},
        {"file:///tmp/dupliqa-cache/offer/index.html", true},
        {"file:///tmp/dupliqa-cache/../elsewhere.html", false},
        {"file:///tmp/dupliqa-cache-other/index.html", false},
        {"file:///tmp/dupliqa-cache", false},
        {"https://www.orvane.com/", false},
        {"data:text/html,hello", false},
        {"about:blank", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page.isTrustedUrl(QUrl(QString::fromLatin1(c.url))), c.trusted) << c.url;
    // Trust belongs to one page object: a new page does not know the folder added above.
    EXPECT_FALSE(DQWebPage().isTrustedUrl(QUrl(QStringLiteral("file:///tmp/dupliqa-cache/offer/index.html"))));
    EXPECT_TRUE(DQWebPage::opensExternally(QUrl(QStringLiteral("http://example.com/"))));
    EXPECT_FALSE(DQWebPage::opensExternally(QUrl(QStringLiteral("mailto:someone@example.com"))));
    EXPECT_FALSE(DQWebPage::opensExternally(QUrl(QStringLiteral("javascript:alert(1)"))));
}

TEST_F(DQWebViewTest, webLinksOpenInTheBrowserAndNothingForeignLoadsHere)
{
    // Links of other schemes must not reach the desktop's handlers either.
    webtest::UrlRecorder otherHandlers;
    // Should the view pass such a link to the desktop, it lands in this recorder rather than in a
    // real program.
    for (const QString &scheme : {QStringLiteral("mailto"), QStringLiteral("ftp"), QStringLiteral("file")})
        QDesktopServices::setUrlHandler(scheme, &otherHandlers, "open");
    m_view->show();
    ASSERT_TRUE(load(m_page));
    // As the user clicks them (the new-window link needs a real click), then as a script would.
    for (const QString &id :
         {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("blank"), QStringLiteral("ftp"),
          QStringLiteral("mail"), QStringLiteral("file"), QStringLiteral("data")}) {
        clickLinkByMouse(id);
        clickLink(id);
    }
    dqtest::spinFor(300ms);
    // The handlers are global to the process and point at a local object, so they are removed
    // before it goes.
    for (const QString &scheme : {QStringLiteral("mailto"), QStringLiteral("ftp"), QStringLiteral("file")})
        QDesktopServices::unsetUrlHandler(scheme);
    // The page's source writes &amp; in this address; the parsed link carries a plain &.
    const QUrl https(QStringLiteral("https://example.com/offer?x=1&y=2"));
    const QUrl http(QStringLiteral("http://example.org/"));
    const QUrl newWindow(QStringLiteral("https://example.net/new"));
    // Each link is clicked twice, by mouse and by script, so https and http appear twice. The
    // new-window link appears once, since only the mouse click may open a window. The other four
    // schemes add nothing.
    EXPECT_EQ(m_opened, QList<QUrl>({https, https, http, http, newWindow}));
    EXPECT_TRUE(otherHandlers.urls.isEmpty());
    // The view has neither followed a link nor lost its document.
    EXPECT_EQ(m_view->url(), m_page);
    EXPECT_TRUE(evaluate(QStringLiteral("document.getElementById('https') !== null")).toBool());
}

TEST_F(DQWebViewTest, ourOwnPagesLoadAndCarryTheBridge)
{
    QObject bridge;
    m_view->setScriptObject(QStringLiteral("controller"), &bridge);
    ASSERT_TRUE(load(m_page));
    EXPECT_TRUE(m_view->webPage()->isBridgeAttached());
    // The engine offers this transport object to scripts once a web channel is set on the page.
    EXPECT_TRUE(
        evaluate(QStringLiteral("typeof qt === 'object' && typeof qt.webChannelTransport === 'object'")).toBool());
    clickLink(QStringLiteral("sibling"));
    // A link to a file in the same trusted folder is followed in the view and does not go to the
    // opener.
    ASSERT_TRUE(dqtest::spinUntil([&] { return m_view->url().fileName() == QLatin1String("second.html"); }, 5s));
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(DQWebViewTest, anyOtherAddressIsRefused)
{
    const QUrl outside = QUrl::fromLocalFile(m_tree.filePath(QStringLiteral("outside.html")));
    for (const QUrl &url : {outside, QUrl(QStringLiteral("https://example.com/")),
                            QUrl(QStringLiteral("qrc:/strings/Localizable.strings"))}) {
        m_view->loadPage(url);
        // Straight past our check, the page itself still refuses it.
        m_view->load(url);
        dqtest::spinFor(300ms);
        EXPECT_NE(m_view->url(), url) << url.toString().toStdString();
    }
    // Content set directly has no trusted address behind it, so it must not show either.
    m_view->setHtml(QStringLiteral("<p id='injected'>injected</p>"));
    dqtest::spinFor(300ms);
    EXPECT_FALSE(evaluate(QStringLiteral("document.getElementById('injected') !== null")).toBool());
    EXPECT_TRUE(m_opened.isEmpty());
    // After all refusals the view shows nothing, or a page that passes the trust check.
    EXPECT_TRUE(m_view->url().isEmpty() || m_view->webPage()->isTrustedUrl(m_view->url()));
}

} // namespace
