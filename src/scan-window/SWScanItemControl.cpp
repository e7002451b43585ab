#include "scan-window/SWScanItemControl.h"

#include "engine/DQPathComponent.h"
#include "engine/DQSandboxIcons.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQPath.h"
#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "scan-window/DQLayer.h"
#include "scan-window/DQSliceLayer.h"
#include "scan-window/DQTextLayer.h"
#include "scan-window/SWScanItemControlOwner.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIconEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QPauseAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal kTurn = 2 * std::numbers::pi;
constexpr qreal kTwelveOClock = std::numbers::pi / 2;

// The artwork's geometry, measured with y up in a 300 x 300 control.
constexpr QRectF kArrowFrame(95, 87, 111, 139);
constexpr QRectF kDroppedIconRect(70, 83, 160, 160); // a 160 x 160 square centred on (150, 163)
constexpr qreal kTextWidth = 180;
constexpr qreal kTextY = 54;
constexpr qreal kTextHeight = 24;
constexpr qreal kIconSide = 160;
constexpr int kCaptionPixelSize = 16;
constexpr int kMaxStackedIcons = 3;

// The rim's turn: one accelerating turn of 1.8 s, then one turn every 1.5 s, in layer time.
constexpr qreal kRimFirstTurn = 1.8;
constexpr qreal kRimTurnPeriod = 1.5;
constexpr qreal kRimSpeedDragging = 0.25;
constexpr qreal kRimSpeedScanning = 0.15;
constexpr qreal kRimOpacityDimmed = 0.55;
// The thinking ring turns the other way, once every 13 s of layer time, run at speed 6.
constexpr qreal kThinkingPeriod = 13;
constexpr qreal kThinkingSpeed = 6;
constexpr qreal kThinkingFade = 1.0;
constexpr qreal kWedgeOpacity = 0.83;
// The arrow bounces 12 pixels down and back, 0.3 s each way, at a quarter speed (0.24), so one
// cycle takes 2.5 s; its moves and fades take 0.08 s of its time, a third of a second.
constexpr qreal kBounceDepth = 12;
constexpr qreal kBounceHalf = 0.3;
constexpr qreal kArrowSpeed = 0.24;
constexpr qreal kArrowTransition = 0.08 / kArrowSpeed;
constexpr qreal kArrowFlyDistance = 100;
// The finish disc is faded towards 3: painted opacity stops at 1, so it is solid a third of the
// way into the fade.
constexpr qreal kFinishOpacity = 3.0;
constexpr int kRewindMilliseconds = 500;
constexpr double kRewindProgress = 0.1;

const QString kArrowImage = QStringLiteral("WelcomeDropArrow");
const QString kArrowGlowImage = QStringLiteral("WelcomeDropArrowGlow");
const QString kFallbackFolderImage = QStringLiteral("ScanFolderIcon");

// Where the n-th icon of a stack goes, measured with y up in the 160 x 160 icon.
QRectF stackRectYUp(int index)
{
    switch (index) {
    case 0:
        return QRectF(4, 0, 152, 152);
    case 1:
        return QRectF(12, 21, 136, 136);
    default:
        return QRectF(20, 37, 120, 120);
    }
}

// Draws the icon's best picture for rect at the painter's pixel ratio, keeping its shape.
void drawIcon(QPainter *painter, const QIcon &icon, const QRectF &rect)
{
    if (icon.isNull() || rect.isEmpty())
        return;
    const qreal ratio = DQLayer::pixelRatio(painter);
    const QPixmap pixmap = icon.pixmap(rect.size().toSize(), ratio);
    if (pixmap.isNull())
        return;
    QSizeF size = pixmap.deviceIndependentSize().scaled(rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

// The stacked icon of up to three folders, drawn at whatever size and ratio it is asked for.
class StackedIconEngine : public QIconEngine
{
public:
    explicit StackedIconEngine(QList<QIcon> icons) : m_icons(std::move(icons)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal scale = std::min(rect.width(), rect.height()) / kIconSide;
        const qreal opacity = painter->opacity();
        // Back to front: the last folder first, the first one over it.
        for (qsizetype index = m_icons.size() - 1; index >= 0; --index) {
            const QRectF unit = DQDrawing::flippedRect(stackRectYUp(int(index)), kIconSide);
            const QRectF target(rect.x() + unit.x() * scale, rect.y() + unit.y() * scale, unit.width() * scale,
                                unit.height() * scale);
            painter->setOpacity(opacity * (1.0 - 0.1 * qreal(index)));
            drawIcon(painter, m_icons.at(index), target);
        }
        painter->setOpacity(opacity);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size in device pixels already.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new StackedIconEngine(m_icons); }
    QString key() const override { return QStringLiteral("StackedIconEngine"); }

private:
    QList<QIcon> m_icons;
};

} // namespace

SWScanItemControl::SWScanItemControl(QWidget *parent)
    : QWidget(parent), m_rewindWait(new QPauseAnimation(kRewindMilliseconds, this))
{
    // The rewind's wait runs on the animation clock like everything else the control shows.
    connect(m_rewindWait, &QPauseAnimation::finished, this, [this] { setProgress(0); });
    initVisualLayers();
    setProgress(0);
    setRefreshEnabled(false);
}

SWScanItemControl::~SWScanItemControl() = default;

QSize SWScanItemControl::sizeHint() const
{
    return QSize(300, 300);
}

template<typename Layer>
Layer *SWScanItemControl::addLayer(const QString &name)
{
    auto *layer = new Layer(name, this);
    m_layers.append(layer);
    connect(layer, &DQLayer::changed, this, [this, layer] { update(layer->dirtyRect().toAlignedRect()); });
    return layer;
}

void SWScanItemControl::initVisualLayers()
{
    m_bgLayer = addLayer<DQLayer>(QStringLiteral("bgLayer"));
    m_bgLayer->setImageName(QStringLiteral("RoundProgressBG"));

    m_rotationLayer = addLayer<DQLayer>(QStringLiteral("rotationLayer"));
    m_rotationLayer->setImageName(QStringLiteral("RoundProgressStroke"));
    m_rotationLayer->setContentsGravity(DQLayer::Gravity::ResizeAspect);
    m_rotationLayer->setSpeed(0);
    addDropAnimation();

    m_thinkingLayer = addLayer<DQLayer>(QStringLiteral("thinkingLayer"));
    m_thinkingLayer->setImageName(QStringLiteral("RoundProgressThinking"));
    m_thinkingLayer->setOpacityImmediately(0);
    m_thinkingLayer->setOpacityDuration(kThinkingFade);
    m_thinkingLayer->setSpeed(0);
    m_thinkingLayer->setRotationAnimation(
        [](qreal time) { return kTurn - kTurn * std::fmod(time, kThinkingPeriod) / kThinkingPeriod; });

    m_progressLayer = addLayer<DQSliceLayer>(QStringLiteral("progressLayer"));
    m_progressLayer->setFillImage(QStringLiteral("RoundProgressFillBlue"));
    m_progressLayer->setOpacityImmediately(0);
    m_progressLayer->setStartAngle(kTwelveOClock);

    m_finishLayer = addLayer<DQLayer>(QStringLiteral("finishLayer"));
    m_finishLayer->setOpacityImmediately(0);
    m_finishLayer->setImageName(QStringLiteral("RoundProgressFillGreen"));

    m_arrowLayer = addLayer<DQLayer>(QStringLiteral("arrowLayer"));
    m_arrowLayer->setImageName(kArrowImage);
    m_arrowLayer->setContentsGravity(DQLayer::Gravity::ResizeAspect);

    m_droppedFolderLayer = addLayer<DQLayer>(QStringLiteral("droppedFolder"));
    m_droppedFolderLayer->setOpacityImmediately(0);
    m_droppedFolderLayer->setDrawDelegate(
        [this](QPainter *painter, const QRectF &rect) { drawDroppedFolder(painter, rect); });

    m_textLayer = addLayer<DQTextLayer>(QStringLiteral("textLayer"));
    m_textLayer->setOpacityImmediately(0);
    m_textLayer->setString(QStringLiteral("Drop Folder"));
    QFont captionFont = QApplication::font();
    captionFont.setPixelSize(kCaptionPixelSize);
    m_textLayer->setFont(captionFont);
    m_textLayer->setForegroundColor(QColor::fromRgbF(0.24f, 0.24f, 0.24f, 1.0f));
    m_textLayer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_textLayer->setTruncationMode(Qt::ElideMiddle);

    layoutLayers();
}

QRectF SWScanItemControl::arrowFrame() const
{
    return DQDrawing::flippedRect(kArrowFrame, height());
}

QRectF SWScanItemControl::droppedIconRect() const
{
    return DQDrawing::flippedRect(kDroppedIconRect, height());
}

QRectF SWScanItemControl::textFrame() const
{
    return DQDrawing::flippedRect(QRectF((width() - kTextWidth) / 2, kTextY, kTextWidth, kTextHeight), height());
}

QRectF SWScanItemControl::rectForIndex(int index)
{
    return DQDrawing::flippedRect(stackRectYUp(std::clamp(index, 0, kMaxStackedIcons - 1)), kIconSide);
}

void SWScanItemControl::layoutLayers()
{
    const QRectF bounds = rect();
    for (DQLayer *layer :
         {m_bgLayer, m_rotationLayer, m_thinkingLayer, static_cast<DQLayer *>(m_progressLayer), m_finishLayer})
        layer->setFrame(bounds);
    m_arrowLayer->setFrame(arrowFrame());
    m_droppedFolderLayer->setFrame(droppedIconRect());
    m_textLayer->setFrame(textFrame());
}

void SWScanItemControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void SWScanItemControl::paintEvent(QPaintEvent *)
{
    // A hidden widget is resized without a resize event; make sure the parts fit the size painted.
    layoutLayers();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (const DQLayer *layer : std::as_const(m_layers))
        layer->paint(&painter);
}

void SWScanItemControl::drawDroppedFolder(QPainter *painter, const QRectF &rect) const
{
    drawIcon(painter, m_shownIcon, rect);
}

QString SWScanItemControl::caption() const
{
    return m_textLayer->string();
}

void SWScanItemControl::setRefreshEnabled(bool enabled)
{
    if (enabled == m_refreshEnabled)
        return;
    m_refreshEnabled = enabled;
    Q_EMIT refreshEnabledChanged(enabled);
}

bool SWScanItemControl::validateMenuItem(int tag) const
{
    return tag == RefreshMenuItemTag && m_refreshEnabled;
}

bool SWScanItemControl::isRewinding() const
{
    return m_rewindWait->state() == QAbstractAnimation::Running;
}

void SWScanItemControl::trackDropzoneEvent(const QString &action, const QString &label)
{
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, QStringLiteral("Dropzone")},
                                                 {BRAnalyticsEventAction, action},
                                                 {BRAnalyticsEventLabel, label},
                                                 {BRAnalyticsEventValue, 1}});
}

// --- the rim and the arrow ---------------------------------------------------------------------

void SWScanItemControl::addDropAnimation()
{
    // Continue from where the rim stands now, so a restart never makes it jump.
    const qreal from = std::fmod(m_rotationLayer->presentationRotation(), kTurn);
    const QEasingCurve accelerate = DQDrawing::timingCurve(0.2, 0.0, 0.6, 0.5);
    m_rotationLayer->setRotationAnimation([from, accelerate](qreal time) {
        if (time < kRimFirstTurn)
            return from + kTurn * accelerate.valueForProgress(time / kRimFirstTurn);
        return from + kTurn + kTurn * std::fmod(time - kRimFirstTurn, kRimTurnPeriod) / kRimTurnPeriod;
    });
}

void SWScanItemControl::animateDrop(bool dragging)
{
    addDropAnimation();
    m_arrowLayer->setImageName(dragging ? kArrowGlowImage : kArrowImage);
    m_rotationLayer->setSpeed(dragging ? kRimSpeedDragging : 0);
}

void SWScanItemControl::setupArrowAnimation()
{
    m_arrowLayer->setSpeed(0);
    const QEasingCurve ease = DQDrawing::timingCurve(DQDrawing::Timing::EaseInEaseOut);
    m_arrowLayer->setBounceAnimation([ease](qreal time) {
        const qreal phase = std::fmod(time, 2 * kBounceHalf);
        const qreal progress = phase < kBounceHalf ? phase / kBounceHalf : (2 * kBounceHalf - phase) / kBounceHalf;
        return kBounceDepth * ease.valueForProgress(progress);
    });
    m_arrowLayer->setOpacityDuration(kArrowTransition);
    m_arrowLayer->setOffsetDuration(kArrowTransition);
    m_arrowLayer->setSpeed(kArrowSpeed);
}

void SWScanItemControl::animateArrowFlyAway(bool flyAway)
{
    // The bounce adds to this offset, so the arrow visibly drops out of the circle while it fades.
    m_arrowLayer->setOffsetY(flyAway ? kArrowFlyDistance : 0);
    m_arrowLayer->setOpacity(flyAway ? 0 : 1);
}

// --- folders -----------------------------------------------------------------------------------

void SWScanItemControl::addFoldersForScan(const QStringList &paths, bool startImmediately)
{
    // A clear still pending from a rewind would wipe the folders about to be shown.
    finishPendingRewind();
    animateArrowFlyAway(true);

    // Each root once: scanning a folder twice only finds it a duplicate of itself.
    QStringList list;
    for (const QString &path : paths) {
        if (!list.contains(path))
            list.append(path);
    }
    if (!startImmediately) {
        if (m_owner) {
            for (const QString &path : m_owner->droppedItemsArray()) {
                if (!list.contains(path))
                    list.append(path);
            }
        }
        updateIconAndTitleWithArray(list);
        setRefreshEnabled(true);
        return;
    }
    updateIconAndTitleWithArray(list);
    if (m_owner)
        m_owner->startScan(this);
}

void SWScanItemControl::updateIconAndTitleWithArray(const QStringList &paths)
{
    QIcon icon;
    QString caption;
    if (paths.size() == 1) {
        icon = iconForPath(paths.first());
        caption = DQPathComponent::displayNameForPath(paths.first());
    } else {
        icon = imageByCompositingRepsFromPaths(paths);
        caption = DQLocalizedStrings::format(QStringLiteral("ScanItemControlString_FoldersCount"),
                                             QStringLiteral("Localizable"), qulonglong(paths.size()));
    }
    m_droppedIcon = icon;
    m_shownIcon = icon;
    m_droppedFolderLayer->setOpacity(1);
    m_droppedFolderLayer->setNeedsDisplay();
    m_textLayer->setOpacity(1);
    m_textLayer->setString(caption);
    if (m_owner)
        m_owner->addPathsForScan(paths, caption);
    setRefreshEnabled(true);
}

QIcon SWScanItemControl::iconForPath(const QString &path)
{
    const DQIconSource source = DQSandboxIcons::iconSourceForFileUnderSandboxing(path);
    if (!source.imageName.isEmpty() && DQNamedImages::exists(source.imageName))
        return DQNamedImages::icon(source.imageName);
    QFileIconProvider provider;
    // Qt's file classes would look up another name where a byte is not UTF-8; such an item gets
    // the icon of its kind, told by its own bytes.
    const QString iconPath = source.path.isEmpty() ? path : source.path;
    const QIcon icon = DQPath::displayForm(iconPath) == iconPath
                           ? provider.icon(QFileInfo(iconPath))
                           : provider.icon(DQFileSystem::isDirectory(iconPath, DQFileSystem::Links::Follow)
                                               ? QAbstractFileIconProvider::Folder
                                               : QAbstractFileIconProvider::File);
    // Without an icon theme the desktop answers small bitmaps that would blur at our size.
    const QSize wanted{int(kIconSide), int(kIconSide)};
    if (!icon.isNull() && icon.actualSize(wanted).width() >= wanted.width())
        return icon;
    return DQNamedImages::icon(kFallbackFolderImage);
}

QIcon SWScanItemControl::imageByCompositingRepsFromPaths(const QStringList &paths)
{
    QList<QIcon> icons;
    for (const QString &path : paths) {
        if (icons.size() == kMaxStackedIcons)
            break;
        icons.append(iconForPath(path));
    }
    return QIcon(new StackedIconEngine(icons));
}

// --- scanning ----------------------------------------------------------------------------------

void SWScanItemControl::animateStartScan(bool start)
{
    if (start) {
        finishPendingRewind();
        setRefreshEnabled(false);
        showScanningLook();
        return;
    }
    setRefreshEnabled(false);
    m_finishLayer->setOpacity(0);
    m_rewindWait->stop();
    // Shown again nearly empty, the wedge unwinds from wherever it stood (the full disc after a
    // finished scan); half a second later the control clears itself.
    setProgress(kRewindProgress);
    m_rewindWait->start();
}

void SWScanItemControl::finishPendingRewind()
{
    if (!isRewinding())
        return;
    m_rewindWait->stop();
    setProgress(0);
}

void SWScanItemControl::showScanningLook()
{
    m_thinkingLayer->setSpeed(kThinkingSpeed);
    addDropAnimation();
    m_rotationLayer->setSpeed(kRimSpeedScanning);
    m_thinkingLayer->setOpacity(1);
    m_rotationLayer->setOpacity(kRimOpacityDimmed);
    m_progressLayer->setOpacity(0);
    m_finishLayer->setOpacity(0);
}

void SWScanItemControl::setProgress(double progress)
{
    if (std::isnan(progress))
        return;
    const double shown = std::clamp(progress, 0.0, 100.0);
    m_progressLayer->setStartAngle(kTwelveOClock);
    m_progressLayer->setEndAngle(kTwelveOClock - kTurn * shown / 100.0);
    if (progress <= 0) {
        clearLayerForNewScan();
        m_progress = 0;
        return;
    }
    m_progressLayer->setOpacity(kWedgeOpacity);
    m_thinkingLayer->setOpacity(0);
    m_progress = shown;
}

void SWScanItemControl::animateScanFinishState(int state)
{
    m_rotationLayer->setSpeed(0);
    m_rotationLayer->setOpacity(kRimOpacityDimmed);
    m_progressLayer->setOpacity(0);
    m_thinkingLayer->setOpacity(0);
    switch (state) {
    case FinishDuplicatesFound:
        m_finishLayer->setImageName(QStringLiteral("RoundProgressFillGreen"));
        break;
    case FinishNothingFound:
        m_finishLayer->setImageName(QStringLiteral("RoundProgressFillOrange"));
        break;
    case FinishScanError:
        m_finishLayer->setImageName(QStringLiteral("RoundProgressFillRed"));
        break;
    default:
        break;
    }
    m_finishLayer->setOpacity(kFinishOpacity);
}

void SWScanItemControl::clearLayerForNewScan()
{
    m_droppedIcon = QIcon();
    m_thinkingLayer->setOpacity(0);
    m_droppedFolderLayer->setOpacity(0);
    m_progressLayer->setOpacity(0);
    m_textLayer->setOpacity(0);
    m_rotationLayer->setSpeed(0);
    animateDrop(false);
    animateArrowFlyAway(false);
    m_progress = 0;
    m_rotationLayer->setOpacity(1);
    setRefreshEnabled(false);
    if (m_owner)
        m_owner->readyToResan();
}

void SWScanItemControl::refreshDrop()
{
    if (m_owner)
        m_owner->refreshDrop(this);
}

void SWScanItemControl::mousePressEvent(QMouseEvent *event)
{
    trackDropzoneEvent(m_droppedIcon.isNull() ? QStringLiteral("Attempt to Click Arrow")
                                              : QStringLiteral("Attempt to Edit Folders"),
                       QString());
    // Passed on, so the window can be dragged by the control.
    event->ignore();
}
