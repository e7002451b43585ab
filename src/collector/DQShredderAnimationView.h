#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <random>

class QVariantAnimation;

// The shreds that fall out of the bottom of the main window while a removal runs. The view covers
// the screen (its coordinates are the screen's, y down); every portion adds shreds that start
// across the main window's width, 150 points in from either side with their tops 20 points above
// its bottom edge, spin while they fall at 100 points per 0.15 s, and go once below the screen.
class DQShredderAnimationView : public QWidget
{
    Q_OBJECT

public:
    struct Shred
    {
        QRectF startFrame;
        QPixmap image;
        QString imageName;
        qreal fallDistance = 0; // from the start to just below the screen
        int fallMs = 0;
        int rotationMs = 0;     // one swing, which then swings back
        qreal rotationFrom = 0; // radians
        qreal rotationTo = 0;
        QPointer<QVariantAnimation> fall;
    };

    static constexpr int kPortionShreds = 10;
    static constexpr int kExtraShredsWithoutCandies = 4;

    explicit DQShredderAnimationView(const QRect &screenFrame, QWidget *parent = nullptr);
    ~DQShredderAnimationView() override;

    // The main window's frame in the view's coordinates; empty: no shreds.
    void setMainWindowFrameProvider(std::function<QRect()> provider) { m_mainWindowFrame = std::move(provider); }
    QRect mainWindowFrame() const { return m_lastMainWindowFrame; }

    bool shouldDropCandies() const { return m_shouldDropCandies; }
    void setShouldDropCandies(bool candies);
    QSizeF junkSize() const { return m_junkSize; }
    void setJunkSize(const QSizeF &size) { m_junkSize = size; }

    // The collector's 0.2 s timer: one portion.
    void generateNewPortionOfJunk();
    void generateNewJunk();
    QRectF randomFrameForNewJunk();
    QString randomImageForJunk();

    // The shreds falling now.
    int shredCount() const { return int(m_shreds.size()); }
    const QList<Shred *> &shreds() const { return m_shreds; }
    // A shred's frame centre and rotation after `elapsedMs` of its fall.
    static QPointF centreAt(const Shred &shred, int elapsedMs);
    static qreal rotationAt(const Shred &shred, int elapsedMs);

    // Tests give the numbers.
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 random() { return m_random(); }
    void dropDownJunk(Shred *shred);
    void removeShred(Shred *shred);

    std::function<QRect()> m_mainWindowFrame;
    QRect m_lastMainWindowFrame;
    bool m_shouldDropCandies = false;
    QSizeF m_junkSize{25, 124};
    QList<Shred *> m_shreds;
    std::mt19937 m_random{std::random_device{}()};
};
