/*
 * Checks the summary panel against a real achievements controller whose saved total is set up in a
 * private defaults file. removeAfter plays one cleanup from an earlier total to a new one, and the
 * tests then read the panel's texts, its signals and the opacity of its trees. Growth runs on a
 * test clock, so a test looks at the row before any time has passed and again after one long
 * advance. The last test draws the panel with and without the information strip and can save the
 * pictures.
 */
#include "collector/DQCleanupSummaryPanel.h"

#include "collector/DQAdditionalInfoController.h"
#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQUserDefaults.h"
#include "scan-window/SWTestAnimationClock.h"
#include "shell/OVAchievementProgress.h"
#include "shell/OVAchievementsController.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace {

using Progress = OVAchievementProgress;

class DQCleanupSummaryPanelTest : public ::testing::Test
{
protected:
    // The achievements of a user who had saved `before` and has just removed `removed`.
    void removeAfter(quint64 before, quint64 removed)
    {
        // The order carries the test: the earlier total is stored before the achievements
        // controller is built on it, and the panel exists before the removal is reported, so
        // refresh() has both an old and a new total to grow between.
        defaults.setUnsigned64(OVAchievementsController::TotalSizeSavedKey, before);
        achievements = std::make_unique<OVAchievementsController>(defaults);
        panel = std::make_unique<DQCleanupSummaryPanel>(achievements.get());
        achievements->shreddingFinishedAndRemoved(removed, false, false);
        panel->refresh();
    }

    double opacity(int tree) const { return panel->progressView()->treeOpacity(tree); }

    // Saves what the person sees when the test run is asked to keep its pictures.
    static void keep(const QImage &image, const QString &name)
    {
        // Without the variable, or with it empty, nothing is written and the test still makes its
        // checks.
        if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty())
            image.save(QDir(folder).filePath(name));
    }

    SWTestAnimationClock clock;
    dqtest::TempTree tree;
    DQUserDefaults defaults{tree.filePath(QStringLiteral("defaults.plist"))};
    // Declared before the panel, which is given a bare pointer to it; members are destroyed in
    // reverse order, so the panel goes first.
    std::unique_ptr<OVAchievementsController> achievements;
    std::unique_ptr<DQCleanupSummaryPanel> panel;
};

TEST_F(DQCleanupSummaryPanelTest, thePanelShowsTheSavedSizesTheRankAndTheLevel)
{
    // 3 GB and 2 GB make 5 GB. Level 1 ends at 4 GB, so this total lies in level 2.
    removeAfter(3000000000ULL, 2000000000ULL);
    EXPECT_EQ(panel->size(), QSize(353, 333));
    EXPECT_EQ(panel->scanSavedField()->text(), DQSizeText::stringWithSize(2000000000ULL));
    EXPECT_EQ(panel->totallySavedField()->text(),
              DQLocalizedStrings::format(QStringLiteral("TextFieldString_TotallySaved"), QStringLiteral("Localizable"),
                                         DQSizeText::stringWithSize(5000000000ULL)));
    EXPECT_EQ(achievements->userLevel(), 2);
    EXPECT_EQ(panel->rankField()->text(), QStringLiteral("Your rank: Shrub Corporal"));
    EXPECT_EQ(panel->levelField()->text(), QStringLiteral("Level 2 of 7"));
}

TEST_F(DQCleanupSummaryPanelTest, treesGrowFromTheTotalBeforeTheRemovalToTheTotalNow)
{
    struct Case
    {
        const char *name;
        quint64 before;
        quint64 removed;
        int standingAtOnce; // trees the earlier total had grown
        int grownAtLast;
        double partialAtLast;
    };
    // Level 1 covers 4 GB, level 2 the next 7 and level 3 the next 12, so 12 GB is 1 GB into level
    // 3. The grown trees match the whole tenths of the level: a half gives 5, a seventh 1, a
    // twelfth 0. The tree after them has the level's fraction divided by 2.4 as its opacity, about
    // 0.208 for a half.
    const Case cases[] = {
        // 1 GB of 4 to 2 GB of 4: a quarter to a half of level 1.
        {"within the level", 1000000000ULL, 1000000000ULL, 2, 5, 0.5 / 2.4},
        // 3 GB of level 1 to 5 GB, a seventh into level 2: the row fills, empties and starts again.
        {"into the next level", 3000000000ULL, 2000000000ULL, 7, 1, (1.0 / 7) / 2.4},
        // Three levels at once: level 1 and 2 fill in turn, level 3 ends a twelfth in.
        {"past two levels", 0, 12000000000ULL, 0, 0, (1.0 / 12) / 2.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeAfter(c.before, c.removed);
        // The tree begun by the earlier total shows faintly; those after it not at all.
        for (int index = 0; index < Progress::kTreeCount; ++index) {
            if (index != c.standingAtOnce) {
                EXPECT_EQ(opacity(index), index < c.standingAtOnce ? 1.0 : 0.0) << index;
            }
        }
        EXPECT_TRUE(panel->progressView()->isGrowing());

        // One jump must carry the growth through every level it crosses, three in the last case;
        // the next check confirms that it has ended.
        clock.advanceBy(10000);
        EXPECT_FALSE(panel->progressView()->isGrowing());
        for (int index = 0; index < Progress::kTreeCount; ++index) {
            SCOPED_TRACE(index);
            // For the second case tree 0 is full, tree 1 has about 0.06 and the rest have 0.
            const double expected = index < c.grownAtLast ? 1.0 : index == c.grownAtLast ? c.partialAtLast : 0.0;
            EXPECT_NEAR(opacity(index), expected, 1e-9);
        }
    }
}

TEST_F(DQCleanupSummaryPanelTest, shareAndDoneReport)
{
    removeAfter(0, 1);
    QSignalSpy share(panel.get(), &DQCleanupSummaryPanel::shareClicked);
    QSignalSpy done(panel.get(), &DQCleanupSummaryPanel::doneClicked);
    panel->shareButton()->click();
    EXPECT_EQ(share.count(), 1);
    // Read before Done is clicked, to show that Share does not send the other signal too.
    EXPECT_EQ(done.count(), 0);
    panel->doneButton()->click();
    EXPECT_EQ(done.count(), 1);
}

TEST_F(DQCleanupSummaryPanelTest, thePanelAloneAndWithEitherStripIsDrawn)
{
    removeAfter(3000000000ULL, 2300000000ULL);
    // Lets the trees finish growing, so that each picture shows the row at rest.
    clock.advanceBy(10000);

    struct Case
    {
        const char *file;
        int stripMode; // -1: no strip
        const char *language;
    };
    const Case cases[] = {
        {"summary-panel.png", -1, "en"},
        {"summary-panel-advert.png", DQAdditionalInfoController::AdvertisementMode, "en"},
        {"summary-panel-photo-note.png", DQAdditionalInfoController::PhotoTrashNoteMode, "en"},
        {"summary-panel-photo-note-de.png", DQAdditionalInfoController::PhotoTrashNoteMode, "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The collector's dimmed view around the panel.
        QWidget backdrop;
        // The width is the panel's 353 plus 50 on either side, which is why the panel is moved to
        // 50, 50.
        backdrop.resize(453, 517);
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, QColor(0x55, 0x5a, 0x60));
        backdrop.setPalette(palette);
        panel->setParent(&backdrop);
        panel->move(50, 50);

        DQAdditionalInfoController::Environment environment;
        environment.defaults = &defaults;
        environment.preferredLanguage = [c] { return QString::fromLatin1(c.language); };
        environment.advertisementText = [] {
            return std::optional<QString>(
                QStringLiteral("Brisora finds the big and old files that fill your disk. Try it free."));
        };
        DQAdditionalInfoController info(environment);
        if (c.stripMode >= 0) {
            panel->resize(DQCleanupSummaryPanel::kWidth, DQCleanupSummaryPanel::kHeightWithStrip);
            QWidget *strip = info.view();
            info.prepareInfoViewForMode(c.stripMode);
            strip->setParent(panel.get());
            // Where the strip comes to rest: its foot 8 points below the panel's.
            strip->move(0, DQCleanupSummaryPanel::kHeightWithStrip + 8 - strip->height());
            // Needed after setParent(), which hides a widget even if it was visible before.
            strip->show();
        } else {
            panel->resize(DQCleanupSummaryPanel::kWidth, DQCleanupSummaryPanel::kHeight);
        }
        const QImage image = backdrop.grab().toImage();
        // Every third pixel in both directions is sampled. The bare backdrop would give a single
        // colour, so more than 40 means that the panel was drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 40);
        keep(image, QString::fromLatin1(c.file));
        // A strip with a parent outlives its controller, so left here it would still stand on the
        // panel in the next case's picture.
        if (QWidget *strip = info.view(); strip->parent() == panel.get())
            strip->setParent(nullptr);
        // The backdrop deletes its children when it goes out of scope, but the panel belongs to
        // the fixture's unique_ptr and is used again by the next case.
        panel->setParent(nullptr);
    }
}

} // namespace
