/*
 * Turns window frames into strings in the user defaults and back into a start position and a
 * results size. The centre is stored as the origin of an empty rectangle, the size as a rectangle
 * at 0,0. Reading checks what it gets, and without a usable value the start position falls back to
 * the primary screen and the size to none.
 */
#include "scan-window/DQWindowFrameMemory.h"

#include "platform/DQUserDefaults.h"
#include "scan-window/DQRectString.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

const QString DQWindowFrameMemory::CenterPositionKey = QStringLiteral("MainWindowCenterPosition");
const QString DQWindowFrameMemory::ResultsBoundsKey = QStringLiteral("ResultsWindowBounds");

namespace {

// Half a length, rounded up: 801 gives 401. Storing adds it and reading subtracts it, so both must
// round alike: a window at x 100 and 801 wide stores 501, and 501 - 401 is 100 again. Otherwise
// the window would creep by a pixel between runs.
int halfUp(int length)
{
    return (length + 1) / 2;
}

// A stored position is used only while the middle of its title bar lies on a screen, so a window
// remembered on a monitor that has gone does not open out of reach.
bool titleBarIsOnAScreen(const QRect &frame, int titleBarHeight)
{
    const QPoint probe(frame.center().x(), frame.top() + titleBarHeight / 2);
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&probe](const QScreen *screen) { return screen->geometry().contains(probe); });
}

} // namespace

std::optional<QPoint> DQWindowFrameMemory::startPosition(const QSize &size, int titleBarHeight)
{
    const QString stored = DQUserDefaults::standard().stringForKey(CenterPositionKey);
    if (const std::optional<QRectF> center = DQRectString::parse(stored)) {
        const QPoint topLeft(qRound(center->x()) - halfUp(size.width()), qRound(center->y()) - halfUp(size.height()));
        if (titleBarIsOnAScreen(QRect(topLeft, size), titleBarHeight))
            return topLeft;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect area = screen->geometry();
    // An odd remainder rounds up: a window 801 wide on a screen 1920 wide leaves 1119, half is
    // 559.5, and it opens 560 from the screen's left.
    return QPoint(area.x() + int(std::ceil((area.width() - size.width()) / 2.0)),
                  area.y() + int(std::ceil((area.height() - size.height()) / 2.0)));
}

void DQWindowFrameMemory::storeCenter(const QRect &frame)
{
    const QPointF center(frame.x() + halfUp(frame.width()), frame.y() + halfUp(frame.height()));
    DQUserDefaults::standard().setString(CenterPositionKey, DQRectString::toString(QRectF(center, QSizeF(0, 0))));
}

void DQWindowFrameMemory::storeResultsSize(const QSize &size, const QSize &initialSize)
{
    const QString bounds = DQRectString::toString(QRectF(QPointF(0, 0), QSizeF(size)));
    // Both sizes go through the same formatting, so equal sizes give equal strings. In that case
    // nothing is written, and a size stored earlier stays.
    if (bounds != DQRectString::toString(QRectF(QPointF(0, 0), QSizeF(initialSize))))
        DQUserDefaults::standard().setString(ResultsBoundsKey, bounds);
}

std::optional<QSize> DQWindowFrameMemory::storedResultsSize()
{
    const std::optional<QRectF> bounds = DQRectString::parse(DQUserDefaults::standard().stringForKey(ResultsBoundsKey));
    // Checked before rounding, so a width of 0.6, which would round to 1, is refused as well.
    if (!bounds || bounds->width() < 1 || bounds->height() < 1)
        return std::nullopt;
    return QSize(qRound(bounds->width()), qRound(bounds->height()));
}
