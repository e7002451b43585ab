#pragma once

#include <QRectF>
#include <QString>

class DQFile;
class QPainter;

// The painting and the decisions of a file row's check box, for the button widget and for the
// files table's delegate alike.
//
// A file that may not be removed (and is still on disk) shows an information button in place of
// the check box; a click on it explains why in a popover of the kind popoverTypeForFile() picks.
// The check box is a vertical strip of five 17 x 18 tiles, "FilesTableCheckBox"; the information
// button is the upper tile of "FilesTableInfoButton" (17 x 36), stretched over the whole frame.
// GUI thread only.
class DQFilesTableButtonCell
{
public:
    struct State
    {
        bool enabled = true;
        bool checked = false;
        bool pressed = false;
    };

    static constexpr qreal kTileWidth = 17;
    static constexpr qreal kTileHeight = 18;

    static QString checkBoxImageName() { return QStringLiteral("FilesTableCheckBox"); }
    static QString infoImageName() { return QStringLiteral("FilesTableInfoButton"); }

    // A file whose removal is forbidden and which has not gone from disk.
    static bool needsInfoButton(const DQFile *file);
    // The tooltip for either look.
    static QString toolTip(bool needsInfoButton);
    // Whether the check box takes clicks: a file that may be removed and is still there. A
    // disabled check box of a forbidden file is what shows the information button's popover.
    static bool isCheckBoxEnabled(const DQFile *file);
    // The DQAlertPopoverType that explains the file, by the kind of library or package it lies in.
    static int popoverTypeForFile(const DQFile &file);

    // The strip tile for the state, in the strip's own (y-down) coordinates.
    static QRectF checkBoxTile(const State &state);
    // The part of the information image drawn, in its own (y-down) coordinates.
    static QRectF infoTile();

    // The information button over the whole frame, or the state's check-box tile at 17 x 18 in
    // the frame's top-left corner.
    static void draw(QPainter *painter, const QRectF &frame, bool needsInfoButton, const State &state);
};
