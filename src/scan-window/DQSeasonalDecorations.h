#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class DQDragWindowView;
class DQMainWindow;

// The main window's seasonal extras: the Halloween pumpkins (one at the top of the title bar, one
// at the bottom of the content, just above its background view) and the Cyber Monday banner in the
// title bar that the window's owner makes. The pumpkins dim and the banner leaves while the results
// show; both come back with the scan view. Neither shows in this program (the Halloween flag is
// always NO, and the owner offers no banner), but the window keeps their places.
//
// Part of the main window, which owns it. Main thread only.
class DQSeasonalDecorations : public QObject
{
    Q_OBJECT

public:
    explicit DQSeasonalDecorations(DQMainWindow *window);
    ~DQSeasonalDecorations() override;

    bool shouldShowHalloweenImages() const { return m_shouldShowHalloweenImages; }
    void setShouldShowHalloweenImages(bool show) { m_shouldShowHalloweenImages = show; }
    bool shouldShowCyberMonImages() const { return m_shouldShowCyberMonImages; }
    QWidget *cyberView() const { return m_cyberView; }

    // Once per window class, when the title bar is first given its height: the pumpkins as asked,
    // the banner when the owner's promotion answer is YES.
    void setUp();
    // The results arrive (true) or go (false).
    void prepareForResults(bool results);

private:
    void setUpHalloweenImages();
    void setUpCyberMonBanner();
    void setBannerHidden(bool hidden);

    DQMainWindow *m_window;
    bool m_shouldShowHalloweenImages = false;
    bool m_shouldShowCyberMonImages = false;
    QPointer<DQDragWindowView> m_halloweenBottom;
    QPointer<DQDragWindowView> m_halloweenTop;
    QPointer<QWidget> m_cyberView;
    // A banner's delayed removal is dropped once a later prepareForResults() came.
    quint64 m_generation = 0;
};
