// The About window: its version line, the events of each showing and button, the maker's links,
// the acknowledgements popover's height rule and the logo's pressed look.

#include "shell/DQAboutPanelController.h"

#include "engine/services/BRAnalyticsParameterKey.h"
#include "shell/DQAboutLogoButton.h"
#include "shell/DQAboutLogoButtonCell.h"
#include "shell/DQAboutPanelButtonCell.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrlQuery>

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The complete parameter map expected for one event. Maps are compared whole, so an extra or a
// missing key fails the test as much as a wrong value.
QVariantMap aboutEvent(const QString &action)
{
    return {{BRAnalyticsEventCategory, QStringLiteral("About")},
            {BRAnalyticsEventAction, action},
            {BRAnalyticsEventLabel, QString()},
            {BRAnalyticsEventValue, 1}};
}

class DQAboutPanelControllerTest : public ::testing::Test
{
protected:
    // Replaces the outside world with recorders, so that no browser opens and no event leaves the
    // test. The lambdas hold a pointer to the fixture, which must therefore outlive the
    // controller.
    DQAboutPanelControllerTest()
    {
        DQAboutPanelController::Environment environment;
        environment.trackEvent = [this](const QVariantMap &parameters) { events.append(parameters); };
        environment.trackView = [this](const QString &screen) { views.append(screen); };
        environment.siteHost = [] { return QStringLiteral("https://www.example.com"); };
        // The value of user is already escaped: it stands for a&b and has to reach the link
        // without being split.
        environment.siteArguments = [] { return QStringLiteral("product=Dupliqa&user=a%26b"); };
        environment.openUrl = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        controller = std::make_unique<DQAboutPanelController>(environment);
    }

    QList<QVariantMap> events;
    QStringList views;
    QList<QUrl> opened;
    // Declared last so that it is destroyed first, while the lists its callbacks append to still
    // exist.
    std::unique_ptr<DQAboutPanelController> controller;
};

TEST_F(DQAboutPanelControllerTest, everyShowingCountsAndTheWindowTracksItsScreenWhenActivated)
{
    controller->showAboutPanel();
    // Moves the window off centre, so the second showing has a visible change to make.
    controller->window()->move(5, 5);
    controller->showAboutPanel();
    EXPECT_EQ(events, (QList<QVariantMap>{aboutEvent(QStringLiteral("Shown")), aboutEvent(QStringLiteral("Shown"))}));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_NE(controller->window()->pos(), QPoint(5, 5)) << "shown again, it is centred again";

    // An activation sent by hand does not depend on the window system granting focus, and
    // sendEvent delivers it before it returns. The list must hold exactly one view afterwards, so
    // the two showings may not have tracked one by themselves.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(controller->window(), &activate);
    EXPECT_EQ(views, QStringList{QStringLiteral("About")});

    // The version macro has to be a string literal, because it is joined to the text at compile
    // time.
    EXPECT_EQ(DQAboutPanelController::currentAppVersion(), QStringLiteral("Version " DUPLIQA_VERSION));
    EXPECT_FALSE(controller->creditsTextView()->toPlainText().isEmpty());
}

TEST_F(DQAboutPanelControllerTest, theLogoAndTheSiteButtonOpenTheMakersPagesWithTheSiteArguments)
{
    struct Case
    {
        QAbstractButton *button;
        const char *action;
        const char *page;
    };
    const Case cases[] = {
        {controller->logoButton(), "Orvane Logo", "about"},
        {controller->siteButton(), "Visit Site", "visitsite"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Both lists are emptied for each button, so the counts below belong to this click alone.
        events.clear();
        opened.clear();
        c.button->click();
        EXPECT_EQ(events, QList<QVariantMap>{aboutEvent(QString::fromLatin1(c.action))});
        // Asserted rather than expected, since first() on an empty list would be invalid.
        ASSERT_EQ(opened.size(), 1);
        const QUrl &link = opened.first();
        EXPECT_EQ(link.scheme(), QStringLiteral("https"));
        EXPECT_EQ(link.host(), QStringLiteral("www.example.com"));
        EXPECT_EQ(link.path(), QStringLiteral("/index.php"));
        // Had the site arguments been decoded before the link was put together, "user=a&b" would
        // have been read as user "a" plus a separate item "b".
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("action")), QString::fromLatin1(c.page));
        // An escaped "&" inside a value stays inside it.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded), QStringLiteral("a&b"));
    }
}

TEST_F(DQAboutPanelControllerTest, theAcknowledgementsPopOverUnderTheirButtonMeasuredAtHalfTheWidth)
{
    // The window is shown first because the popover is placed relative to a button in it. That
    // showing also records an event of its own, which is why only the last event is compared
    // below.
    controller->showAboutPanel();
    controller->acknowledgementsButton()->click();
    EXPECT_EQ(events.last(), aboutEvent(QStringLiteral("Acknowledgements")));
    QWidget *popover = controller->acknowledgementsPopover();
    ASSERT_TRUE(popover->isVisible());
    const QTextBrowser *text = controller->acknowledgementsTextView();
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("libarchive")));

    // Lays out the same text in the same font at a given width and returns its height,
    // independently of the popover's own calculation.
    const auto measured = [&](qreal width) {
        QTextDocument document;
        document.setDefaultFont(text->font());
        document.setPlainText(text->toPlainText());
        document.setTextWidth(width);
        return document.size().height();
    };
    // The height rule is tested by bounds instead of exact pixels. Narrower text is taller: a text
    // of 40 lines at full width takes about 80 at half and 160 at a quarter. A popover measured at
    // half the width must end up between the first and the last of these.
    const qreal width = text->width();
    EXPECT_GT(popover->height(), measured(width)) << "taller than the text needs at its width";
    EXPECT_LT(popover->height(), measured(width / 4)) << "measured at half the width, not less";
    // The button's lower edge in screen coordinates, to match the popover's own position as a
    // separate window.
    const QPoint buttonBottom =
        controller->acknowledgementsButton()->mapToGlobal(QPoint(0, controller->acknowledgementsButton()->height()));
    EXPECT_GE(popover->y(), buttonBottom.y());

    // Optional pictures for a look by eye, written only when the variable names a folder.
    if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
        controller->window()->grab().save(QDir(folder).filePath(QStringLiteral("about.png")));
        popover->grab().save(QDir(folder).filePath(QStringLiteral("about-acknowledgements.png")));
    }
}

TEST(DQAboutButtonsTest, theLogoFadesWhilePressedAndThePlatesDarken)
{
    DQAboutLogoButton logo;
    EXPECT_EQ(logo.cursor().shape(), Qt::PointingHandCursor);
    auto *cell = new DQAboutLogoButtonCell(&logo);
    cell->setImageName(QStringLiteral("AboutLogo"));
    logo.resize(132, 36);
    // Paints the logo on a clear image and returns the highest alpha found. Taking the maximum
    // makes the result independent of the logo's shape and soft edges; if nothing were drawn it
    // would be 0.
    const auto alphaAt = [&](bool pressed) {
        logo.setDown(pressed);
        QImage image(logo.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which would spoil the maximum.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        cell->drawWithFrame(&painter, QRectF(QPointF(0, 0), QSizeF(logo.size())));
        // The painter must be finished before the pixels are read.
        painter.end();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        return most;
    };
    const int normal = alphaAt(false);
    const int pressed = alphaAt(true);
    EXPECT_EQ(normal, 255);
    // 204 is 80 percent of 255. The margin of 2 allows for rounding while blending.
    EXPECT_NEAR(pressed, 204, 2);

    // Only the direction is fixed, pressed being darker at both ends of the gradient, so the
    // colours themselves can change without breaking the test.
    EXPECT_GT(DQAboutPanelButtonCell::gradientStart(false).lightness(),
              DQAboutPanelButtonCell::gradientStart(true).lightness());
    EXPECT_GT(DQAboutPanelButtonCell::gradientEnd(false).lightness(),
              DQAboutPanelButtonCell::gradientEnd(true).lightness());
}

} // namespace
