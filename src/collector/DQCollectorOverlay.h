#pragma once

#include "collector/DQCollectorShadowView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QWidget>

class DQCollectorListModel;
class DQCollectorShadowView;
class DQOutlineView;
class DQPrinterView;
class DQShredderButton;
class DQShredderView;

// The views of the collector's overlay and where they stand. The dimming layer lies over the host
// view (the results) below the title bar; everything else sits in a container over the window's
// whole area (the frame view): the printer at the top, out of which the list of marked files comes,
// the shredder with the Remove button at the bottom, the list itself, the failed list that takes
// its place after a removal with failures, and the two wait notices of the library applications.
//
// Geometry is in the container's coordinates (the window's, y down). Main thread only.
class DQCollectorOverlay : public QObject
{
    Q_OBJECT

public:
    static constexpr int kShredderBottomHeight = 48;
    static constexpr int kPrinterBottomHeight = 22;
    // The printer pieces rest this far below their hidden place above the window's top edge.
    static constexpr int kPrinterRise = 55;

    DQCollectorOverlay(QWidget *hostView, QWidget *frameView, DQCollectorListModel *listModel,
                       DQCollectorListModel *failedModel, QObject *parent = nullptr);
    ~DQCollectorOverlay() override;

    QWidget *hostView() const { return m_host; }
    QWidget *frameView() const { return m_frameView; }

    DQCollectorShadowView *shadowView() const { return m_shadow; }
    QWidget *superPuperView() const { return m_container; }
    DQPrinterView *printerTop() const { return m_printerTop; }
    DQPrinterView *printerBottom() const { return m_printerBottom; }
    DQShredderView *shredderTop() const { return m_shredderTop; }
    DQShredderView *shredderBottom() const { return m_shredderBottom; }
    DQShredderButton *shreddButton() const { return m_shreddButton; }
    // The paper strip with the list; filesToRemoveTable is its outline view.
    QWidget *collectorList() const { return m_collectorList; }
    DQOutlineView *filesToRemoveTable() const { return m_filesTable; }
    QLabel *totalDuplicatesLabel() const { return m_totalLabel; }
    QPushButton *listCloseButton() const { return m_listClose; }
    QPushButton *putBackButton() const { return m_putBack; }
    QWidget *errorsList() const { return m_errorsList; }
    DQOutlineView *failedFilesTable() const { return m_failedTable; }
    QLabel *failedSizeField() const { return m_failedSizeField; }
    QPushButton *backToResultsFailed() const { return m_backToResultsFailed; }
    QPushButton *closeCollectorButton() const { return m_closeCollectorButton; }
    QWidget *iPhotoRemovePopup() const { return m_iPhotoPopup; }
    QWidget *iTunesRemovePopup() const { return m_iTunesPopup; }

    // Resting places (window coordinates).
    QRect frameOfCollectorList() const;
    QRect frameOfShredderTop(bool top) const;
    QRect frameOfPrinterTop(bool top) const;
    QRect frameOfShredderButton() const;
    // Pure forms of the above for a window (frame view) of `size`.
    static QRect frameOfCollectorList(const QSize &size);
    static QRect frameOfShredderTop(bool top, const QSize &size);
    static QRect frameOfPrinterTop(bool top, const QSize &size);
    static QRect frameOfShredderButton(const QSize &size, const QSize &buttonSize);

    // The dimming layer's rectangle in the host view: all of it but the title bar.
    QRect shadowFrame() const;
    // A notice centred in the container.
    QRect centredFrame(const QWidget *view) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The container takes clicks only where its pieces are, so the title bar beneath stays usable.
    void updateContainerMask();
    void buildList(DQCollectorListModel *listModel);
    void buildErrorsList(DQCollectorListModel *failedModel);
    QWidget *buildNotice(const QString &textKey);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_frameView;
    // Owned here while out of the window; the window owns them while they are in it.
    QPointer<DQCollectorShadowView> m_shadow;
    QPointer<QWidget> m_container;
    DQPrinterView *m_printerTop = nullptr;
    DQPrinterView *m_printerBottom = nullptr;
    DQShredderView *m_shredderTop = nullptr;
    DQShredderView *m_shredderBottom = nullptr;
    DQShredderButton *m_shreddButton = nullptr;
    QWidget *m_collectorList = nullptr;
    DQOutlineView *m_filesTable = nullptr;
    QLabel *m_totalLabel = nullptr;
    QPushButton *m_listClose = nullptr;
    QPushButton *m_putBack = nullptr;
    QWidget *m_errorsList = nullptr;
    DQOutlineView *m_failedTable = nullptr;
    QLabel *m_failedSizeField = nullptr;
    QPushButton *m_backToResultsFailed = nullptr;
    QPushButton *m_closeCollectorButton = nullptr;
    QWidget *m_iPhotoPopup = nullptr;
    QWidget *m_iTunesPopup = nullptr;
};
