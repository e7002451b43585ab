/*
 * Sets up an overlay whose timer drives the animation view: each timeout asks the view for another
 * portion, until closeAndStop ends both.
 */
#include "collector/DQJunkWindow.h"

#include "collector/DQShredderAnimationView.h"

DQJunkWindow::DQJunkWindow(const QRect &screenFrame, std::function<QRect()> mainWindowFrame, bool dropCandies)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("shreddingWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(screenFrame);
    m_view = new DQShredderAnimationView(QRect(QPoint(0, 0), screenFrame.size()), this);
    // The view works in its own coordinates: the main window's frame relative to the screen's.
    const QPoint origin = screenFrame.topLeft();
    m_view->setMainWindowFrameProvider([mainWindowFrame = std::move(mainWindowFrame), origin] {
        const QRect frame = mainWindowFrame ? mainWindowFrame() : QRect();
        // With a screen at (1920, 0), a main window at (2000, 100) becomes (80, 100); an empty
        // frame is passed on as a null rectangle.
        return frame.isEmpty() ? QRect() : frame.translated(-origin);
    });
    m_view->setShouldDropCandies(dropCandies);
    m_timer.setInterval(kPortionMs);
    connect(&m_timer, &QTimer::timeout, m_view, &DQShredderAnimationView::generateNewPortionOfJunk);
    m_timer.start();
}

DQJunkWindow::~DQJunkWindow() = default;

void DQJunkWindow::closeAndStop()
{
    // Closing a widget does not stop its timers, so without this step portions would go on being
    // generated unseen.
    m_timer.stop();
    close();
}
