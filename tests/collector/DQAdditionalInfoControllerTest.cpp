/*
 * Drives a live strip controller and checks what a user would see of it: the places, text, font,
 * icon and buttons for each mode, the signals of its buttons and the flag it stores. The fixture
 * hands the controller two callbacks that read the fixture's own language and advert, so a test
 * changes these members and calls prepareInfoViewForMode again to see the effect. Nothing is shown
 * on screen; positions and visibility are read straight from the widgets.
 */
#include "collector/DQAdditionalInfoController.h"

#include "collector/DQPromotionDecision.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQUserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using Info = DQAdditionalInfoController;

class DQAdditionalInfoControllerTest : public ::testing::Test
{
protected:
    std::unique_ptr<Info> makeController()
    {
        // Both callbacks capture the fixture, not a copy of its values, so a later change to
        // language or advert reaches a controller that already exists.
        Info::Environment environment;
        environment.defaults = &defaults;
        environment.preferredLanguage = [this] { return language; };
        environment.advertisementText = [this] { return advert; };
        auto controller = std::make_unique<Info>(environment);
        controller->view();
        return controller;
    }

    // The origin of a part measured from the strip's lower-left corner, as the layout states it.
    static QPoint originFromBottom(const QWidget *part)
    {
        // Qt measures y downwards from the top, so the part's lower edge is at y + height. With y
        // 10 and height 20 the result is the strip's height less 30.
        return QPoint(part->x(), Info::kViewSize.height() - part->y() - part->height());
    }

    // Declared before defaults, whose initialiser asks it for a path.
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    QString language = QStringLiteral("en");
    std::optional<QString> advert = QStringLiteral("Brisora finds what takes your space.");
};

TEST_F(DQAdditionalInfoControllerTest, eachModeSetsItsPlacesTextFontIconAndButtons)
{
    struct Case
    {
        int mode;
        int iconX;
        QPoint textOrigin;
        QString text;
        int pixelSize;
        const char *icon;
        bool buttonsShown;
    };
    const auto info = makeController();
    // Read before any mode is prepared, because preparing a mode moves the field. The
    // advertisement keeps this x and sets only y to 29.
    const QPoint designed = info->textOrigin();
    // The order of the rows matters: one controller goes through them all, and the row for mode 7
    // expects the text, font and icon that mode 1 left behind.
    const Case cases[] = {
        {0, info->iconOrigin().x(), QPoint(designed.x(), 29), *advert, 13, "BRS2Icon", true},
        {1, 22, QPoint(77, 24),
         DQLocalizedStrings::localizedString(QStringLiteral("TextViewTitle_DuplicatesMovedToIPhotoTrash")), 11,
         "AdditionalInfoIcon", false},
        // An unknown mode only moves the parts; the rest stays as the photo note left it.
        {7, 0, QPoint(0, 0),
         DQLocalizedStrings::localizedString(QStringLiteral("TextViewTitle_DuplicatesMovedToIPhotoTrash")), 11,
         "AdditionalInfoIcon", false},
    };
    const int iconY = info->iconView()->y();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(info->iconOriginForMode(c.mode), c.iconX);
        EXPECT_EQ(info->textOriginForMode(c.mode), c.textOrigin);

        info->prepareInfoViewForMode(c.mode);
        EXPECT_EQ(info->iconView()->x(), c.iconX);
        EXPECT_EQ(info->iconView()->y(), iconY);
        EXPECT_EQ(originFromBottom(info->infoTextField()), c.textOrigin);
        EXPECT_EQ(info->infoTextField()->text(), c.text);
        EXPECT_EQ(info->infoTextField()->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(info->iconView()->property("imageName").toString(), QString::fromLatin1(c.icon));
        EXPECT_FALSE(info->iconView()->pixmap().isNull());
        // The strip is never shown here, so isVisible() would be false for both buttons in each
        // mode. isVisibleTo() asks whether the button would appear if the strip did.
        EXPECT_EQ(info->linkButton()->isVisibleTo(info->view()), c.buttonsShown);
        EXPECT_EQ(info->closeButton()->isVisibleTo(info->view()), c.buttonsShown);
    }
}

TEST_F(DQAdditionalInfoControllerTest, fourLineLanguagesRaiseThePhotoNote)
{
    struct Case
    {
        const char *language;
        bool fourLines;
    };
    // The match is on the whole code and on its case: "de" counts, while "DE" and "de-AT" do not,
    // and "pt-BR" counts while "pt" does not.
    const Case cases[] = {
        {"pt-BR", true}, {"de", true},  {"fr", true},     {"it", true},  {"es", true},     {"ru", true},
        {"en", false},   {"pt", false}, {"pt-PT", false}, {"DE", false}, {"de-AT", false}, {"", false},
    };
    const auto info = makeController();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        language = QString::fromLatin1(c.language);
        EXPECT_EQ(info->currentLineModeIs4Lines(), c.fourLines);
        info->prepareInfoViewForMode(Info::PhotoTrashNoteMode);
        EXPECT_EQ(originFromBottom(info->infoTextField()).y(), c.fourLines ? 31 : 24);
        // The advertisement's place does not depend on the language.
        EXPECT_EQ(info->textOriginForMode(Info::AdvertisementMode).y(), 29);
    }
}

TEST_F(DQAdditionalInfoControllerTest, theAdvertIsShownAsPlainTextAndNoAdvertLeavesTheFieldEmpty)
{
    const auto info = makeController();
    // Set after the controller was made, so it must be read when the mode is prepared. The markup
    // has to come back unchanged as text, not be rendered.
    advert = QStringLiteral("<img src=\"https://example.org/x.png\"><b>Big</b>");
    info->prepareInfoViewForMode(Info::AdvertisementMode);
    EXPECT_EQ(info->infoTextField()->textFormat(), Qt::PlainText);
    EXPECT_EQ(info->infoTextField()->text(), *advert);

    advert.reset();
    info->prepareInfoViewForMode(Info::AdvertisementMode);
    EXPECT_TRUE(info->infoTextField()->text().isEmpty());
}

TEST_F(DQAdditionalInfoControllerTest, theButtonsReportAndTurningOffIsStored)
{
    const auto info = makeController();
    info->prepareInfoViewForMode(Info::AdvertisementMode);
    QSignalSpy link(info.get(), &Info::adButtonPressed);
    QSignalSpy close(info.get(), &Info::dontShowAdAgainPressed);
    info->linkButton()->click();
    info->closeButton()->click();
    EXPECT_EQ(link.count(), 1);
    EXPECT_EQ(close.count(), 1);

    // A click on the close button only sends the signal; the flag stays unset until
    // dontShowInfoAgain() is called.
    EXPECT_FALSE(defaults.boolForKey(DQPromotionDecision::DontShowAdvertAgainKey));
    info->dontShowInfoAgain();
    EXPECT_TRUE(defaults.boolForKey(DQPromotionDecision::DontShowAdvertAgainKey));
}

TEST_F(DQAdditionalInfoControllerTest, theStripStaysOursUntilItIsGivenAParent)
{
    // Outlives the controller made in the inner block, so the strip can be found afterwards only
    // if its new parent, not the controller, owns it.
    QWidget panel;
    {
        const auto info = makeController();
        info->view()->setParent(&panel);
    }
    EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("adDitionalInfoView")), nullptr);
}

} // namespace
