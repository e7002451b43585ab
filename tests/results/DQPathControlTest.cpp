/*
 * Exercises the path line in two layers: DQPathControlCell for geometry, hit testing and the
 * strike-through rule, and DQPathControl for painting, resizing and mouse handling. The tests feed
 * a file and a list of components through setObjectValue, then read the rectangles, the crossing
 * line or the rendered pixels. The component widths are asked of the cell and not written down as
 * numbers, because they depend on the font. A recording delegate and a signal spy tell apart the
 * two ways in which a click is reported.
 */
#include "results/DQPathControl.h"

#include "engine/DQFile.h"
#include "results/DQPathControlMouseActionDelegate.h"
#include "shell/kit/KitTestSupport.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using kittest::sample;

namespace {

DQPathComponent folder(const QString &path, const QString &title, const QString &image = QString())
{
    return DQPathComponent(path, title, 0, DQIconSource{image, QString()});
}

// The file itself is the last of the three components. Without an image name there are no icons,
// which leaves the left end of the line blank for the pixel tests.
QList<DQPathComponent> threeFolders(const QString &image = QString())
{
    return {folder(QStringLiteral("/home/ann"), QStringLiteral("ann"), image),
            folder(QStringLiteral("/home/ann/Pictures"), QStringLiteral("Pictures"), image),
            folder(QStringLiteral("/home/ann/Pictures/a.jpg"), QStringLiteral("a.jpg"), image)};
}

std::shared_ptr<DQFile> someFile()
{
    return DQFile::create(QStringLiteral("/home/ann/Pictures/a.jpg"), QStringLiteral("a.jpg"), 10);
}

bool anyInk(const QImage &image, const QRect &area)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (sample(image, x, y).alpha() > 0)
                return true;
    return false;
}

class RecordingDelegate : public DQPathControlMouseActionDelegate
{
public:
    void didPathComponentClicked(const DQPathComponent &component) override { clicked.append(component); }
    QList<DQPathComponent> clicked;
};

TEST(DQPathControlCell, aCellReusedForAFileWithoutDisplayPathShowsNothing)
{
    const QRectF bounds(0, 0, 300, 22);
    const auto file = someFile();
    // Two ways to have no path: a file with an empty component list, and no file at all. Both have
    // to clear the cells, but the first still keeps its file as the object value.
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        DQPathControl control;
        control.resize(300, 22);
        // Filled and seen to draw first, so that the blank picture below is the work of the second
        // call and not of a control that never painted.
        control.setObjectValue(someFile(), threeFolders());
        ASSERT_EQ(control.cell().pathComponentCells().size(), 3);
        ASSERT_TRUE(anyInk(kittest::render(&control, 1), control.rect()));

        control.setObjectValue(withFile ? file : nullptr, {});
        EXPECT_TRUE(control.cell().pathComponentCells().isEmpty());
        EXPECT_EQ(control.objectValue(), withFile ? file : nullptr);
        EXPECT_FALSE(control.mousePointedCell(QPointF(20, 9)));
        EXPECT_FALSE(anyInk(kittest::render(&control, 1), control.rect())) << "not the previous file's path";
    }
}

TEST(DQPathControlCell, aPointInTheBandAroundTheLineHitsTheComponentAtItsX)
{
    DQPathControlCell cell;
    cell.setObjectValue(someFile(), threeFolders());
    // Bounds away from the origin expose any mix-up between local and absolute coordinates. The x
    // values below come from componentRects and are absolute already, while y is counted from the
    // top: -4 becomes 36 and still hits, -5 becomes 35 and misses.
    const QRectF bounds(10, 40, 400, 22);
    const QList<QRectF> rects = cell.componentRects(bounds);
    ASSERT_EQ(rects.size(), 3);
    const qreal secondX = rects.at(1).center().x();
    // The band reaches from 4 above the top to 22 below it, both ends included. The last case lies
    // within the band but to the right of the path, and being at the right height is not enough
    // for a hit.
    const struct
    {
        qreal x;
        qreal y; // from the path's top
        int index;
    } cases[] = {
        {secondX, 9, 1},
        {secondX, -3, 1},
        {secondX, -4, 1},
        {secondX, 20, 1},
        {secondX, 22, 1},
        {secondX, -5, -1},
        {secondX, 23, -1},
        {rects.at(0).left() + 1, 5, 0},
        {rects.at(2).right() + 5, 9, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(cell.componentIndexAt(bounds, QPointF(c.x, bounds.top() + c.y)), c.index);
    }
    EXPECT_EQ(cell.componentAt(bounds, QPointF(secondX, bounds.top() - 3))->title(), QStringLiteral("Pictures"));
}

TEST(DQPathControlCell, aPathTooWideShrinksItsLeadingComponentsToTheirIcons)
{
    DQPathControlCell cell;
    cell.setObjectValue(someFile(), threeFolders());
    const qreal natural = cell.cellWidth(0) + cell.cellWidth(1) + cell.cellWidth(2);
    const qreal collapsed = DQPathControlCell::kIconSide + DQPathControlCell::kChevronRoom;
    // Ten short of the natural width. Collapsing the first component to icon plus chevron room
    // gains at least that much, so the second keeps its full width.
    const QRectF bounds(0, 0, natural - 10, 22);
    const QList<QRectF> rects = cell.componentRects(bounds);
    EXPECT_EQ(rects.at(0).width(), collapsed);
    EXPECT_EQ(rects.at(1).width(), cell.cellWidth(1)) << "only as many as needed";
    EXPECT_LE(rects.at(2).right(), bounds.right());

    // At 70 wide both leading components are collapsed and the path is still too long, so the last
    // one has to end at the right edge instead of running past it.
    const QList<QRectF> tight = cell.componentRects(QRectF(0, 0, 70, 22));
    EXPECT_EQ(tight.at(1).width(), collapsed);
    EXPECT_EQ(tight.at(2).right(), 70) << "the last one is cut to what is left";
}

TEST(DQPathControlCell, theCrossingLineFollowsThePathAndStopsAtTheControl)
{
    // Shown: a hidden widget hears of its new size only when it is shown.
    DQPathControl control;
    control.resize(1000, 22);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.setObjectValue(someFile(), threeFolders());
    const qreal natural = control.cell().cellWidth(0) + control.cell().cellWidth(1) + control.cell().cellWidth(2);
    // Set with a path: 10 per component, less half of that.
    EXPECT_DOUBLE_EQ(control.crossingLine().width(), natural + 3 * 10 - 5 + 30);
    EXPECT_EQ(control.crossingLine().topLeft(), QPointF(-15, 10)) << "origin kept";
    EXPECT_EQ(control.crossingLine().height(), 1);
    control.resize(900, 22);
    // The width depends on which call came last. Setting the path gave natural + 30 - 5 + 30, that
    // is natural + 55; resizing with the same path gives natural + 30.
    EXPECT_DOUBLE_EQ(control.crossingLine().width(), natural + 30) << "a new frame counts no room";

    // The cast drops the fraction, so the control ends up 20 to 21 narrower than the path. The
    // line is then bound to the width of the control instead of the path.
    control.resize(int(natural) - 20, 22);
    EXPECT_NEAR(control.crossingLine().width(), control.width() + 28.3, 1e-9);
    // Setting the path adds room for the components, which must not push the line past the same
    // limit that the resize gave.
    control.setObjectValue(someFile(), threeFolders());
    EXPECT_NEAR(control.crossingLine().width(), control.width() + 28.3, 1e-9);
}

TEST(DQPathControlCell, isStruckThroughOnlyForAFileNoLongerOnDisk)
{
    const auto file = someFile();
    EXPECT_FALSE(DQPathControlCell::isStruckThrough(nullptr));
    EXPECT_FALSE(DQPathControlCell::isStruckThrough(file.get()));
    file->setWasRemovedOutside(true);
    EXPECT_TRUE(DQPathControlCell::isStruckThrough(file.get()));
    // Cleared again so that the second flag is tested by itself; either one is enough to strike
    // the path through.
    file->setWasRemovedOutside(false);
    file->setWasRemoved(true);
    EXPECT_TRUE(DQPathControlCell::isStruckThrough(file.get()));
}

TEST(DQPathControl, drawsTheLineOnlyWhenStruckThroughAndAtHalfOpacityWhenDisabled)
{
    DQPathControl control;
    control.resize(300, 22);
    control.setObjectValue(someFile(), threeFolders());
    // Left of the first title, where only the line can be (no icons here).
    const QPoint onLine(2, 10);
    // The alpha at this one point tells the whole story: 0 without the line, 255 with it, and half
    // of that, 127.5, once the control is disabled. The tolerance of 2 allows for rounding.
    EXPECT_EQ(sample(kittest::render(&control, 2), onLine.x(), onLine.y()).alpha(), 0);
    control.setStruckThrough(true);
    EXPECT_EQ(sample(kittest::render(&control, 2), onLine.x(), onLine.y()).alpha(), 255);
    control.setEnabled(false);
    EXPECT_NEAR(sample(kittest::render(&control, 2), onLine.x(), onLine.y()).alpha(), 128, 2);
}

TEST(DQPathControl, onlyADoubleOrRightClickTellsTheDelegateWhichComponentItHit)
{
    QWidget row;
    row.resize(400, 40);
    auto *control = new DQPathControl(&row);
    // The offset inside the row makes control coordinates differ from row coordinates, so a point
    // read in the wrong system would miss the component.
    control->setGeometry(20, 10, 300, 22);
    control->setObjectValue(someFile(), threeFolders());
    RecordingDelegate delegate;
    control->setMouseActionDelegate(&delegate);
    QSignalSpy action(control, &DQPathControl::actionTriggered);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Taken from the laid-out rectangles because the x of the second component varies with the
    // font. The y of 20 is near the lower edge of the control, still within the band that counts
    // as a hit.
    const QPoint onSecond(int(control->cell().componentRects(control->rect()).at(1).center().x()), 20);

    // Built and sent by hand because the accepted flag has to be read afterwards, which
    // QTest::mousePress does not allow. Mouse events start out accepted, so a false flag means
    // that the press was explicitly ignored.
    QMouseEvent press(QEvent::MouseButtonPress, onSecond, control->mapToGlobal(onSecond), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    EXPECT_FALSE(press.isAccepted()) << "a single click goes on to the row";
    EXPECT_TRUE(delegate.clicked.isEmpty());

    // The counts run on from here to the end of the test. The double click brings both to 1, the
    // right click raises the delegate's to 2 alone, and the last double click raises the signal's
    // to 2 alone.
    QTest::mouseDClick(control, Qt::LeftButton, {}, onSecond);
    ASSERT_EQ(delegate.clicked.size(), 1);
    EXPECT_EQ(delegate.clicked.at(0).title(), QStringLiteral("Pictures"));
    EXPECT_EQ(action.size(), 1);

    QTest::mousePress(control, Qt::RightButton, {}, onSecond);
    ASSERT_EQ(delegate.clicked.size(), 2);
    EXPECT_EQ(action.size(), 1) << "a right click opens the menu, not the reveal";

    // Past the last component: the click still reveals, but names no component.
    QTest::mouseDClick(control, Qt::LeftButton, {}, QPoint(295, 11));
    EXPECT_EQ(delegate.clicked.size(), 2);
    EXPECT_EQ(action.size(), 2);
}

TEST(DQPathControl, looksLikeARowOfFoldersWithChevrons)
{
    DQPathControl control;
    control.resize(260, 22);
    control.setObjectValue(someFile(), threeFolders(QStringLiteral("ScanFolderIcon")));
    // The same control is drawn plain and then struck through; the icon and the chevron have to be
    // there in both pictures.
    for (const bool struck : {false, true}) {
        control.setStruckThrough(struck);
        const QImage image = kittest::snapshot(
            &control, struck ? QStringLiteral("path-control-struck") : QStringLiteral("path-control"), 2);
        EXPECT_TRUE(anyInk(image, QRect(0, 3, 16, 16))) << "the first icon";
        // The rectangle of a component includes its chevron at the right end. With a right edge of
        // 60 the probe below covers x 50 to 57.
        const QRectF chevron = control.cell().componentRects(control.rect()).at(0);
        EXPECT_TRUE(anyInk(image, QRect(int(chevron.right()) - 10, 6, 8, 10))) << "a chevron";
    }
}

} // namespace

namespace {

TEST(DQPathControl, showsTheFilesOwnDisplayPathWhenGivenOnlyTheFile)
{
    const auto file = someFile();
    DQPathControl control;
    control.setObjectValue(file);
    const QList<DQPathComponent> elements = file->displayElements();
    // Without this check an empty list would match an equally empty control, and the loop would
    // compare nothing.
    ASSERT_FALSE(elements.isEmpty());
    ASSERT_EQ(control.cell().pathComponentCells().size(), elements.size());
    for (int i = 0; i < elements.size(); ++i)
        EXPECT_EQ(control.cell().pathComponentCells().at(i).element, elements.at(i));
    control.setObjectValue(nullptr);
    EXPECT_TRUE(control.cell().pathComponentCells().isEmpty());
}

} // namespace
