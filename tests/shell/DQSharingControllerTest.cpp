/*
 * Checks how the address of the share page is put together and what happens when it is opened.
 * shareURL builds the address from plain values and is tested by itself first. The fixture then
 * drives a controller whose site, languages, campaign, stored total and browser are lambdas, so no
 * real browser is started. Failures end as log lines, which the fixture collects.
 */
#include "shell/DQSharingController.h"

#include "platform/DQLog.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString site = QStringLiteral("https://www.orvane.com");

TEST(DQSharingController, theShareQueryCarriesEveryValueEncodedInItsOrder)
{
    struct Case
    {
        const char *name;
        QString languages;
        quint64 total;
        quint64 last;
        bool iPhoto;
        bool iTunes;
        QString campaign;
        const char *query;
    };
    // The first total is past 32 bits and the third is the largest quint64, so it must never pass
    // through a signed type. In the third row & becomes %26, = becomes %3D, the space %20, +
    // becomes %2B, # becomes %23, and the accented letter its two UTF-8 bytes, %C3%A9. Without a
    // campaign the ovc pair is left out, while lang stays even with no value.
    const Case cases[] = {
        {"no campaign: ends in the iTunes pair", QStringLiteral("en,de"), 5000000000ULL, 12345, true, false, QString(),
         "7&action=dqnnewshare&lang=en%2Cde&totalSize=5000000000&lastCleanSize=12345&iPhoto=1&iTunes=0"},
        {"a campaign comes last", QStringLiteral("fr"), 0, 0, false, true, QStringLiteral("spring-2024"),
         "7&action=dqnnewshare&lang=fr&totalSize=0&lastCleanSize=0&iPhoto=0&iTunes=1&ovc=spring-2024"},
        {"a language list cannot add parameters", QStringLiteral("en&totalSize=1 +=#\u00e9"), 18446744073709551615ULL,
         1, false, false, QString(),
         "7&action=dqnnewshare&lang=en%26totalSize%3D1%20%2B%3D%23%C3%A9&totalSize=18446744073709551615"
         "&lastCleanSize=1&iPhoto=0&iTunes=0"},
        {"no languages", QString(), 1, 2, false, false, QString(),
         "7&action=dqnnewshare&lang=&totalSize=1&lastCleanSize=2&iPhoto=0&iTunes=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url =
            DQSharingController::shareURL(site, c.languages, c.total, c.last, c.iPhoto, c.iTunes, c.campaign);
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.host(), QStringLiteral("www.orvane.com"));
        EXPECT_EQ(url.path(), QStringLiteral("/index.php"));
        // FullyEncoded gives the query as it is sent. The default form decodes some escapes and
        // could hide a wrong one.
        EXPECT_EQ(url.query(QUrl::FullyEncoded).toStdString(), c.query);
        // What the browser is handed parses back to the same address.
        EXPECT_EQ(QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode), url);
    }
}

class DQSharingControllerService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { lines.append(line); });
    }
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    DQSharingController makeController(const QString &host)
    {
        DQSharingController::Environment environment;
        // The host is copied into its lambda, while the total and the browser's answer are read
        // from the fixture when asked for, so a test may change those two after making the
        // controller.
        environment.siteHost = [host] { return host; };
        environment.languages = [] { return QStringLiteral("de"); };
        environment.campaign = [] { return QString(); };
        environment.totalSizeSaved = [this] { return storedTotal; };
        environment.openURL = [this](const QUrl &url) {
            opened.append(url);
            // False stands for a browser that could not open the page; the address has been
            // recorded by then either way.
            return browserAnswers;
        };
        return DQSharingController(environment);
    }

    quint64 storedTotal = 9000000000ULL;
    bool browserAnswers = true;
    QList<QUrl> opened;
    QStringList lines;
};

TEST_F(DQSharingControllerService, sharingOpensThePageWithTheStoredTotalAndTheLastSize)
{
    DQSharingController sharing = makeController(site);
    sharing.shareRecoveredSpace(nullptr, 777, false, true);
    ASSERT_EQ(opened.size(), 1);
    // The call passes only the last size and the two flags, so the total must have come from the
    // environment. The expected address comes from shareURL, whose output the test above pins
    // down.
    EXPECT_EQ(opened.first(),
              DQSharingController::shareURL(site, QStringLiteral("de"), 9000000000ULL, 777, false, true, QString()));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(DQSharingControllerService, failuresAreLoggedAndAnUnusableSiteOpensNothing)
{
    browserAnswers = false;
    DQSharingController refused = makeController(site);
    refused.shareViaWEBService(1, 2, false, false);
    ASSERT_EQ(opened.size(), 1);
    // The logged line ends in a space after the address, and the comparison is exact.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Didn't succeed in sharing with this url: ") +
                                 opened.first().toString(QUrl::FullyEncoded) + QLatin1Char(' ')});

    lines.clear();
    DQSharingController unusable = makeController(QString());
    unusable.shareViaWEBService(1, 2, false, false);
    // Still the one address from the first controller: without a usable site the browser is not
    // asked at all.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Failed to create URL object from string /index.php")});
}

} // namespace
