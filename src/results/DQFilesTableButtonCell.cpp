/*
 * Decides what a file row's check box shows and paints it. needsInfoButton and isCheckBoxEnabled
 * judge the file, checkBoxTile and infoTile choose the part of an image, and draw copies that part
 * to the frame. Nothing is kept between calls, so the caller passes the decision and the button's
 * state each time. For a null file, or one removed outside, both decisions are false: no
 * information button, and a check box that takes no clicks.
 */
#include "results/DQFilesTableButtonCell.h"

#include "engine/DQFile.h"
#include "engine/DQNodeType.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQDrawing.h"
#include "platform/ui/DQNamedImages.h"
#include "results/DQAlertPopoverType.h"

#include <QPainter>

namespace {

// The tiles are counted from the strip's bottom, as the artwork was first laid out.
constexpr qreal kStripHeight = 5 * DQFilesTableButtonCell::kTileHeight;
constexpr qreal kInfoHeight = 2 * DQFilesTableButtonCell::kTileHeight;

QRectF tileFromBottom(qreal yFromBottom, qreal imageHeight)
{
    return DQDrawing::flippedRect(
        QRectF(0, yFromBottom, DQFilesTableButtonCell::kTileWidth, DQFilesTableButtonCell::kTileHeight), imageHeight);
}

void drawPart(QPainter *painter, const QRectF &target, const QString &imageName, const QRectF &source,
              qreal imageHeight)
{
    // The image is requested at its full logical size, 17 x 90 for the strip, the same units the
    // source tile is measured in; the painter's pixel ratio is passed separately.
    const QPixmap image =
        DQNamedImages::pixmap(imageName, QSize(int(DQFilesTableButtonCell::kTileWidth), int(imageHeight)),
                              DQDrawing::devicePixelRatio(painter));
    if (!image.isNull())
        DQDrawing::drawPixmapPart(painter, target, image, source);
}

} // namespace

bool DQFilesTableButtonCell::needsInfoButton(const DQFile *file)
{
    return file && file->removeForbidden() && !file->wasRemovedOutside();
}

QString DQFilesTableButtonCell::toolTip(bool needsInfoButton)
{
    return DQLocalizedStrings::localizedString(needsInfoButton
                                                   ? QStringLiteral("FilesTableButtonToolTip_ShowInfo")
                                                   : QStringLiteral("FilesTableButtonToolTip_CheckFileToRemove"),
                                               QStringLiteral("Buttons"));
}

bool DQFilesTableButtonCell::isCheckBoxEnabled(const DQFile *file)
{
    return file && !file->removeForbidden() && !file->wasRemovedOutside();
}

int DQFilesTableButtonCell::popoverTypeForFile(const DQFile &file)
{
    const std::shared_ptr<DQNode> root = file.rootFolder();
    // A file without a root folder switches on 0 instead of dereferencing null.
    switch (root ? root->type() : 0) {
    case DQNodeTypeITunesLibrary:
        return DQAlertPopoverTypeITunesNotCurrent;
    case DQNodeTypeNewerITunesLibrary:
        return DQAlertPopoverTypeTopITunesVersion;
    case DQNodeTypeIPhotoLibrary:
        return DQAlertPopoverTypeIPhotoNotCurrent;
    case DQNodeTypeNewerIPhotoLibrary:
        return DQAlertPopoverTypeTopIPhotoVersion;
    case DQNodeTypePhotoBoothLibrary:
        return DQAlertPopoverTypePhotoBooth;
    case DQNodeTypeApertureLibrary:
        return DQAlertPopoverTypeAperture;
    default:
        // Current libraries, other packages and no typed folder at all: the file is protected.
        return DQAlertPopoverTypePermissions;
    }
}

QRectF DQFilesTableButtonCell::checkBoxTile(const State &state)
{
    // Disabled is tested before pressed, and pressed before checked, so a pressed box looks the
    // same whether checked or not. An enabled, checked box lies 54 from the bottom, which is 90 -
    // 54 - 18 = 18 from the top.
    qreal fromBottom = 0;
    if (!state.enabled)
        fromBottom = state.checked ? 0 : 18;
    else if (state.pressed)
        fromBottom = 36;
    else
        fromBottom = state.checked ? 54 : 72;
    return tileFromBottom(fromBottom, kStripHeight);
}

QRectF DQFilesTableButtonCell::infoTile()
{
    return tileFromBottom(18, kInfoHeight);
}

void DQFilesTableButtonCell::draw(QPainter *painter, const QRectF &frame, bool needsInfoButton, const State &state)
{
    // The information button has a single look, so state is ignored for it.
    if (needsInfoButton)
        drawPart(painter, frame, infoImageName(), infoTile(), kInfoHeight);
    else
        drawPart(painter, QRectF(frame.topLeft(), QSizeF(kTileWidth, kTileHeight)), checkBoxImageName(),
                 checkBoxTile(state), kStripHeight);
}
