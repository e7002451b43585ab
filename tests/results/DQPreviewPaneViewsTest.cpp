/*
 * Checks the views of the preview pane in three ways: rects asked for with made-up picture sizes,
 * state read back through getters, and grabs compared pixel by pixel with a grab that shows no
 * picture. Vertical positions are worked out from the bottom edge, so a rect's top is the view's
 * height less its bottom offset less its own height. The pixel thresholds are loose lower bounds,
 * so they do not depend on an exact font or picture.
 */
#include "results/DQPlaceholderView.h"
#include "results/DQPreviewBGView.h"
#include "results/DQPreviewPaneArt.h"
#include "results/DQPreviewView.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Saved beside the test, and where DUPLIQA_GRAB_DIR points, to be looked at.
QImage grabbed(QWidget &view, const QString &name)
{
    const QPixmap grab = view.grab();
    // Without the variable the grab stays in memory. With it the folder has to exist already, and
    // a save that fails does not fail the test.
    if (qEnvironmentVariableIsSet("DUPLIQA_GRAB_DIR"))
        grab.save(qEnvironmentVariable("DUPLIQA_GRAB_DIR") + QLatin1Char('/') + name);
    return grab.toImage();
}

// How many pixels of the rect differ from the same rect of a picture-less background.
int changedPixels(const QImage &image, const QImage &background, const QRect &rect)
{
    int changed = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=: a 300 x 300 rect compares
    // 90000 pixels. The rect must lie within both images.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            changed += image.pixel(x, y) != background.pixel(x, y) ? 1 : 0;
    }
    return changed;
}

TEST(PreviewBGViewTest, PicturesFollowTheNumberOfSelectedGroups)
{
    // Below 1 there is no picture, 1 and 2 share one, and from 5 upwards it stays the same; -1 and
    // the largest qint64 check the two ends.
    const struct
    {
        qint64 groups;
        const char *image;
    } cases[] = {{-1, ""},
                 {0, ""},
                 {1, "NoSelectionIcon"},
                 {2, "NoSelectionIcon"},
                 {3, "3EggsSelection"},
                 {4, "4EggsSelection"},
                 {5, "5EggsSelection"},
                 {7, "5EggsSelection"},
                 {std::numeric_limits<qint64>::max(), "5EggsSelection"}};
    DQPreviewBGView view;
    for (const auto &c : cases) {
        view.setNumberOfEggs(c.groups);
        EXPECT_EQ(view.numberOfEggs(), c.groups);
        EXPECT_EQ(view.eggsImageName(), QString::fromLatin1(c.image)) << c.groups;
        EXPECT_EQ(view.eggsImage().isNull(), *c.image == '\0') << c.groups;
    }
}

TEST(PreviewBGViewTest, EveryPictureExistsBundledOrDrawn)
{
    for (const char *name :
         {"NoSelectionIcon", "3EggsSelection", "4EggsSelection", "5EggsSelection", "BrokenPreviewIcon"})
        EXPECT_FALSE(DQPreviewPaneArt::picture(QString::fromLatin1(name), 1.0).isNull()) << name;
    EXPECT_TRUE(DQPreviewPaneArt::picture(QStringLiteral("9EggsSelection"), 1.0).isNull());
    // More eggs, a wider picture.
    EXPECT_LT(DQPreviewPaneArt::picture(QStringLiteral("3EggsSelection"), 1.0).width(),
              DQPreviewPaneArt::picture(QStringLiteral("5EggsSelection"), 1.0).width());
}

TEST(PreviewBGViewTest, BrokenIconSitsTenPointsHigherWithTheTextInPlace)
{
    DQPreviewBGView view;
    view.resize(500, 400);
    const QSize picture(100, 80);
    const QRect eggsPicture = view.pictureRect(picture);
    const QRect eggsText = view.textRect(picture);
    // ceil((500 - 100) / 2) across; 400 - (ceil((400 - 80) / 2) + 12) - 80 down.
    EXPECT_EQ(eggsPicture, QRect(200, 148, 100, 80));
    // The text's bottom edge is 160 + 12 - 44 = 128 above the view's, so its top is 400 - 128 - 50
    // = 222; 70 on the left centres a width of 360 in 500.
    EXPECT_EQ(eggsText, QRect(70, 400 - (160 + 12 - 44) - 50, 360, 50));
    // Text under the picture.
    EXPECT_GT(eggsText.bottom(), eggsPicture.bottom());

    view.setFileIsBroken(true);
    // The picture's top goes from 148 to 138, while the text, asked for with the same picture
    // size, must not follow it.
    EXPECT_EQ(view.pictureRect(picture), eggsPicture.translated(0, -10));
    EXPECT_EQ(view.textRect(picture), eggsText);
}

TEST(PreviewBGViewTest, DrawsPictureAndTextOnlyWhenThereIsOne)
{
    DQPreviewBGView view;
    view.resize(420, 420);
    const QImage empty = grabbed(view, QStringLiteral("preview-bg-0.png"));
    const QRect middle(60, 60, 300, 300);

    view.setNumberOfEggs(4);
    const QImage eggs = grabbed(view, QStringLiteral("preview-bg-4.png"));
    EXPECT_GT(changedPixels(eggs, empty, middle), 1000);

    view.setNumberOfEggs(0);
    // No difference at all is allowed here: a count back at 0 must leave nothing of the earlier
    // picture or text.
    EXPECT_EQ(changedPixels(grabbed(view, QStringLiteral("preview-bg-0-again.png")), empty, middle), 0);

    // Broken wins over any count; the pane then shows no count, but the view must not depend on it.
    view.setNumberOfEggs(2);
    view.setFileIsBroken(true);
    const QImage broken = grabbed(view, QStringLiteral("preview-bg-broken.png"));
    EXPECT_GT(changedPixels(broken, empty, middle), 1000);
    view.setFileIsBroken(false);
    EXPECT_NE(broken, grabbed(view, QStringLiteral("preview-bg-2.png")));
}

TEST(PlaceholderViewTest, MeasuresItsTextAndKeepsTheGroupsCount)
{
    DQPlaceholderView view;
    view.resize(500, 600);
    EXPECT_EQ(view.placeholderString(), QStringLiteral("No File Selected"));
    const QSize measured = view.placeholderStringSize();
    EXPECT_GT(measured.width(), 0);
    EXPECT_GT(measured.height(), 0);

    view.setPlaceholderString(QStringLiteral("No File Selected, none at all"));
    EXPECT_GT(view.placeholderStringSize().width(), measured.width());
    EXPECT_EQ(view.placeholderStringSize().height(), measured.height());
    view.setPlaceholderString(QString());
    // QSize::isEmpty() holds as soon as one side is zero or less, so a line height left over for
    // an empty text would still pass.
    EXPECT_TRUE(view.placeholderStringSize().isEmpty());

    view.setSelectedGroupsCount(12);
    EXPECT_EQ(view.selectedGroupsCount(), 12u);
}

TEST(PlaceholderViewTest, CentresIconAboveTheMiddleAndTextWellBelowIt)
{
    DQPlaceholderView view;
    view.resize(500, 600);
    // ceil((600 - 100) / 2) + 30 from the bottom.
    EXPECT_EQ(view.iconRect(QSize(100, 100)), QRect(200, 600 - 280 - 100, 100, 100));
    const QRect text = view.textRect();
    EXPECT_EQ(text.size(), view.placeholderStringSize());
    // QRect::center() rounds and the text's width may be odd, so one pixel either way is accepted.
    EXPECT_LE(std::abs(text.center().x() - 250), 1);
    // The + 1 makes the integer division round up. A text 20 high gives 290 - 130 = 160 from the
    // bottom, so its top is 600 - 160 - 20 = 420.
    const int fromBottom = (600 - text.height() + 1) / 2 - 130;
    EXPECT_EQ(text.top(), 600 - fromBottom - text.height());

    const QImage image = grabbed(view, QStringLiteral("placeholder.png"));
    DQPreviewBGView background;
    background.resize(view.size());
    const QImage empty = grabbed(background, QStringLiteral("preview-bg-empty.png"));
    EXPECT_GT(changedPixels(image, empty, text), 50);
    // A 40 x 40 probe lies at 230, 250: ceil((600 - 40) / 2) + 30 = 310 from the bottom, around
    // the same centre as the 100 x 100 icon above.
    EXPECT_GT(changedPixels(image, empty, view.iconRect(QSize(40, 40))), 100);
}

TEST(PreviewViewTest, HoldsAnyContentAndKeepsItsFrameWhenADocumentLoads)
{
    QWidget pane;
    pane.resize(400, 300);
    auto *view = new DQPreviewView(&pane);
    view->setGeometry(10, 20, 300, 200);
    pane.show();

    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    view->setContent(first);
    EXPECT_EQ(view->content(), first.data());
    EXPECT_EQ(first->parentWidget(), view);
    auto *second = new QLabel(QStringLiteral("second"));
    view->setContent(second);
    // Checked before events are processed: replacing the content deletes the old widget at once,
    // not later through the event loop.
    EXPECT_TRUE(first.isNull());
    QCoreApplication::processEvents();
    EXPECT_EQ(second->geometry(), view->rect());

    int resizes = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            *count += event->type() == QEvent::Resize ? 1 : 0;
            // Returning false passes the event on to the label, so counting does not keep it from
            // being resized.
            return false;
        }
    } counter(&resizes);
    second->installEventFilter(&counter);
    view->previewDocumentDidLoad();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(second->geometry(), view->rect());
    // The geometry ends as it began, so only the events can show that the load resized the
    // content.
    EXPECT_GE(resizes, 1);

    view->setContent(nullptr);
    EXPECT_EQ(view->content(), nullptr);
}

} // namespace
