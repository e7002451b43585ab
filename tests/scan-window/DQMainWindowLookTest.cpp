// What a person sees of the main window's title bar over the drop zone and over the results,
// rendered at 1x and 2x. The pixel checks catch a look that went wrong; with DUPLIQA_LOOK_DIR set,
// the renderings are also saved there (mainwindow-<kind>-<state>[@2x].png) to be looked at.

#include "scan-window/BRTrafficLightsView.h"
#include "scan-window/DQMainWindowTestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using dqtest::MainWindowRig;
using dqtest::WindowKind;

namespace {

QImage renderWindow(QWidget &window, qreal ratio)
{
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Anything left unpainted shows up at once; so do the rounded corners, where the desktop shows.
    image.fill(Qt::magenta);
    window.render(&image);
    return image;
}

void saveLook(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QColor colourAt(const QImage &image, QPointF point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

bool isMagenta(const QColor &colour)
{
    return colour.red() > 240 && colour.blue() > 240 && colour.green() < 20;
}

class MainWindowLookTest : public ::testing::TestWithParam<WindowKind>
{
protected:
    void SetUp() override { dqtest::forgetStoredWindowGeometry(); }
    void TearDown() override { dqtest::forgetStoredWindowGeometry(); }

    // Checks shared by every look: the bar is painted everywhere, its hairline closes it off,
    // and the window buttons show as three dots at the left, centred on the bar's controls.
    void expectTitleBar(const QImage &image, int width)
    {
        for (int x : {1, 5, width / 2, width - 6, width - 2}) {
            EXPECT_FALSE(isMagenta(colourAt(image, QPointF(x + 0.5, 2.5)))) << x;
            EXPECT_FALSE(isMagenta(colourAt(image, QPointF(x + 0.5, 53.5)))) << x;
        }
        const QColor hairline = colourAt(image, QPointF(width - 10.5, 54.5));
        const QColor above = colourAt(image, QPointF(width - 10.5, 52.5));
        EXPECT_LT(hairline.lightness() + 20, above.lightness());
        const QColor close = colourAt(image, QPointF(18, 31));
        const QColor minimise = colourAt(image, QPointF(38, 31));
        EXPECT_GT(close.red(), close.green() + 60);
        EXPECT_GT(minimise.green(), minimise.blue() + 60);
    }
};

INSTANTIATE_TEST_SUITE_P(BothWindows, MainWindowLookTest, ::testing::Values(WindowKind::FullSize, WindowKind::Tall),
                         [](const auto &info) { return std::string(dqtest::kindName(info.param)); });

} // namespace

TEST_P(MainWindowLookTest, theTitleBarOverTheDropZoneAndOverTheResults)
{
    MainWindowRig rig(GetParam(), QSize(640, 420));
    rig.show();
    const QString kind = QString::fromLatin1(dqtest::kindName(GetParam())).toLower();

    // A point on one stroke of the close button's cross, which shows only while hovered.
    const QPointF onTheCross(20.6, 27.6);
    QColor plainClose;
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage dropZone = renderWindow(*rig.window, ratio);
        saveLook(dropZone, QStringLiteral("mainwindow-%1-dropzone%2").arg(kind, ratio > 1 ? "@2x" : ""));
        expectTitleBar(dropZone, 640);
        // The title artwork in the middle; no results controls yet.
        EXPECT_LT(colourAt(dropZone, QPointF(320, 35)).lightness(), 200) << "the title text";
        EXPECT_FALSE(isMagenta(colourAt(dropZone, QPointF(320, 200))));
        plainClose = colourAt(dropZone, onTheCross);
    }

    rig.showResults();
    rig.window->setStyleMask(rig.window->styleMask() | DQMainWindow::Resizable);
    rig.window->standardWindowButtons()->mouseEntered();
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage results = renderWindow(*rig.window, ratio);
        saveLook(results, QStringLiteral("mainwindow-%1-results%2").arg(kind, ratio > 1 ? "@2x" : ""));
        expectTitleBar(results, 640);
        // The search field is a light box at the right; the title artwork has faded away.
        const QRect search = rig.search->geometry();
        EXPECT_GT(colourAt(results, QPointF(search.center().x() + 20, search.center().y())).lightness(), 235);
        EXPECT_GT(colourAt(results, QPointF(320, 8)).lightness(), 200) << "no title over the results";
        // Hovering shows the symbols: the close dot darkens under its cross.
        EXPECT_LT(colourAt(results, onTheCross).lightness() + 25, plainClose.lightness());
        // The zoom button is green again now that the window can be resized.
        const QColor zoom = colourAt(results, QPointF(61, 31));
        EXPECT_GT(zoom.green(), zoom.red() + 40);
    }
}
