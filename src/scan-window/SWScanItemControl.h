#pragma once

#include <QIcon>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class DQLayer;
class DQSliceLayer;
class DQTextLayer;
class QPauseAnimation;
class SWScanItemControlOwner;

// The big round control of the scan view: drop zone, list of the folders chosen for the next
// scan and progress display of the running scan, in one. Empty, it shows a bouncing arrow; while
// folders are dragged over it its dashed rim turns; dropped folders show as their icon and name
// (a stack and a count for several); a scan shows a thinking ring, then a blue wedge growing
// clockwise with the percentage, and ends in a green (duplicates), orange (nothing found) or red
// (error) disc.
//
// It keeps no folder list of its own: the list lives with its owner (the scan window
// controller), which it asks for the folders already dropped and tells about every change.
// Drops reach it through a DQDropView. Every part is a layer painted in code (bottom to top:
// background, rim, thinking ring, wedge, finish disc, arrow, folder icon, caption); geometry is
// that of a 300 x 300 control.
//
// Menu items: the owner's refresh item (tag RefreshMenuItemTag) is enabled exactly while
// validateMenuItem() says so; refreshEnabledChanged() tells when that changes.
class SWScanItemControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled WRITE setRefreshEnabled NOTIFY refreshEnabledChanged)

public:
    enum FinishState {
        FinishDuplicatesFound = 0,
        FinishNothingFound = 1, // also when a folder was refused
        FinishScanError = 2,
    };
    static constexpr int RefreshMenuItemTag = 1234;

    explicit SWScanItemControl(QWidget *parent = nullptr);
    ~SWScanItemControl() override;

    // Not owned; may be null (then nothing is asked or told).
    SWScanItemControlOwner *owner() const { return m_owner; }
    void setOwner(SWScanItemControlOwner *owner) { m_owner = owner; }

    // The last percentage shown, 0 to 100 (0 after a reset).
    double progress() const { return m_progress; }
    bool refreshEnabled() const { return m_refreshEnabled; }
    void setRefreshEnabled(bool enabled);
    // The icon shown for the dropped folders; null when none is.
    QIcon droppedIcon() const { return m_droppedIcon; }
    // The caption under the icon.
    QString caption() const;

    // True only for the refresh item while folders are shown and no scan has started.
    bool validateMenuItem(int tag) const;
    // The window may be dragged by the control: presses are passed on to the parent.
    bool mouseDownCanMoveWindow() const { return true; }
    // True from animateStartScan(false) until the control has cleared itself half a second later.
    bool isRewinding() const;

    // Fixed geometry, in the control's coordinates (y down).
    QRectF arrowFrame() const;
    QRectF droppedIconRect() const;
    QRectF textFrame() const;
    // Where the n-th folder (0 first) of a stacked icon goes, in the icon's own 160 x 160 square.
    static QRectF rectForIndex(int index);

    // A folder's icon as the file manager shows it, or ours when the desktop has none that is crisp
    // at our size. GUI thread only.
    static QIcon iconForPath(const QString &path);
    // The stacked icon of several folders: the first in front, lowest and largest, the second and
    // third peeking out above it, smaller and fainter.
    static QIcon imageByCompositingRepsFromPaths(const QStringList &paths);

    // Sends a "Dropzone" analytics event with value 1.
    static void trackDropzoneEvent(const QString &action, const QString &label);

    // The drawn parts, for inspection.
    const DQLayer *bgLayer() const { return m_bgLayer; }
    const DQLayer *rotationLayer() const { return m_rotationLayer; }
    const DQLayer *thinkingLayer() const { return m_thinkingLayer; }
    const DQSliceLayer *progressLayer() const { return m_progressLayer; }
    const DQLayer *finishLayer() const { return m_finishLayer; }
    const DQLayer *arrowLayer() const { return m_arrowLayer; }
    const DQLayer *droppedFolderLayer() const { return m_droppedFolderLayer; }
    const DQTextLayer *textLayer() const { return m_textLayer; }

    QSize sizeHint() const override;

public Q_SLOTS:
    // Shows the folders. Without an immediate start they are merged in front of the owner's list
    // (each path once) and the refresh command is enabled; with one, exactly these folders are
    // shown and the owner is asked to start the scan. The arrow flies away first.
    void addFoldersForScan(const QStringList &paths, bool startImmediately);
    // Starts the arrow's bounce (one down-and-up cycle every 2.5 s).
    void setupArrowAnimation();
    // true: the scanning look. false: rewinds the wedge, then clears the control and tells the
    // owner it is ready for a new scan.
    void animateStartScan(bool start);
    // 0 to 100 (larger values show a full disc); 0 or less clears the control.
    void setProgress(double progress);
    // One of FinishState.
    void animateScanFinishState(int state);
    // Folders are being dragged over the drop zone (or no longer are).
    void animateDrop(bool dragging);
    // The refresh command: passed to the owner.
    void refreshDrop();

Q_SIGNALS:
    void refreshEnabledChanged(bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    template<typename Layer>
    Layer *addLayer(const QString &name);
    void initVisualLayers();
    void layoutLayers();
    void addDropAnimation();
    void animateArrowFlyAway(bool flyAway);
    void updateIconAndTitleWithArray(const QStringList &paths);
    void showScanningLook();
    void clearLayerForNewScan();
    void finishPendingRewind();
    void drawDroppedFolder(QPainter *painter, const QRectF &rect) const;

    SWScanItemControlOwner *m_owner = nullptr;
    QList<DQLayer *> m_layers; // bottom first
    DQSliceLayer *m_progressLayer = nullptr;
    DQLayer *m_bgLayer = nullptr;
    DQLayer *m_rotationLayer = nullptr;
    DQLayer *m_finishLayer = nullptr;
    DQLayer *m_arrowLayer = nullptr;
    DQLayer *m_droppedFolderLayer = nullptr;
    DQLayer *m_thinkingLayer = nullptr;
    DQTextLayer *m_textLayer = nullptr;
    double m_progress = 0;
    bool m_refreshEnabled = false;
    QIcon m_droppedIcon;
    // What the icon layer draws: the last icon shown, kept while the layer fades out after a clear.
    QIcon m_shownIcon;
    QPauseAnimation *m_rewindWait = nullptr;
};
