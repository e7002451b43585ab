/*
 * Tests the button in the files table that is a check box for a file that may be removed and an
 * information button for a protected one. The cell's static functions decide from the file which
 * of the two is shown, whether the box is enabled and which explanation fits, and they pick and
 * draw the tile; the widget adds tool tip, clicks and popover on top. The first tests take those
 * decisions case by case, the later ones click a shown widget and look at the pixels of a
 * snapshot.
 */
#include "results/DQFilesTableButton.h"

#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "platform/DQLocalizedStrings.h"
#include "results/DQAlertPopoverType.h"
#include "results/DQAlertPopoversController.h"
#include "shell/kit/KitTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using kittest::nearColour;
using kittest::sample;

namespace {

// A negative type leaves the file without a root folder, so the popover choice has to cope with
// none; otherwise a new folder carries the type.
std::shared_ptr<DQFile> fileIn(int rootType)
{
    auto file = DQFile::create(QStringLiteral("/library/a.jpg"), QStringLiteral("a.jpg"), 10);
    if (rootType >= 0) {
        auto root = DQFolder::create(QStringLiteral("/library"), QString(), 0);
        root->setType(rootType);
        file->setRootFolder(root);
    }
    return file;
}

QString buttonsText(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key), QStringLiteral("Buttons"));
}

TEST(DQFilesTableButtonCell, explainsAFileByTheLibraryItLiesIn)
{
    const struct
    {
        int rootType; // -1: no typed folder
        int popoverType;
    } cases[] = {
        {10, DQAlertPopoverTypeITunesNotCurrent}, {11, DQAlertPopoverTypePermissions},
        {12, DQAlertPopoverTypeTopITunesVersion}, {13, DQAlertPopoverTypeIPhotoNotCurrent},
        {14, DQAlertPopoverTypePermissions},      {15, DQAlertPopoverTypeTopIPhotoVersion},
        {16, DQAlertPopoverTypePhotoBooth},       {17, DQAlertPopoverTypeAperture},
        {9, DQAlertPopoverTypePermissions},       {-1, DQAlertPopoverTypePermissions},
    };
    // Types 9 and -1 show the fallback: a folder that is none of the types 10 to 17, or no folder
    // at all, gets the permissions popover, as do 11 and 14.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rootType);
        EXPECT_EQ(DQFilesTableButtonCell::popoverTypeForFile(*fileIn(c.rootType)), c.popoverType);
    }
}

// Being gone from disk outweighs protection: such a file gets neither the information button nor
// an enabled check box. The tool tip has just two texts here, so each case without the information
// button, even the one without a file, expects the check box text.
TEST(DQFilesTableButtonCell, onlyAProtectedFileStillOnDiskGetsTheInformationButton)
{
    const struct
    {
        const char *name;
        bool hasFile;
        bool forbidden;
        bool gone;
        bool info;
        bool checkBoxEnabled;
    } cases[] = {
        {"no file", false, false, false, false, false},
        {"ordinary file", true, false, false, false, true},
        {"protected file", true, true, false, true, false},
        {"protected file gone from disk", true, true, true, false, false},
        {"file gone from disk", true, false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null in the first case, so the static functions are also called with a null
        // pointer and must answer false.
        std::shared_ptr<DQFile> file;
        if (c.hasFile) {
            file = fileIn(-1);
            file->setRemoveForbidden(c.forbidden);
            file->setWasRemovedOutside(c.gone);
        }
        EXPECT_EQ(DQFilesTableButtonCell::needsInfoButton(file.get()), c.info);
        EXPECT_EQ(DQFilesTableButtonCell::isCheckBoxEnabled(file.get()), c.checkBoxEnabled);

        DQFilesTableButton button;
        button.setObjectValue(file);
        EXPECT_EQ(button.toolTip(), buttonsText(c.info ? "FilesTableButtonToolTip_ShowInfo"
                                                       : "FilesTableButtonToolTip_CheckFileToRemove"));
    }
}

// The state's fields are enabled, checked and pressed, in that order. Disabled wins over pressed,
// as the last case shows. Expected tops count from the strip's upper edge: with five tiles of 18,
// the enabled checked tile, 54 from the bottom, starts at 90 - 54 - 18 = 18.
TEST(DQFilesTableButtonCell, drawsTheTileOfEachStateAndTheInformationButtonOverTheFrame)
{
    // Tiles counted from the strip's bottom: 0 disabled on, 18 disabled off, 36 pressed,
    // 54 enabled on, 72 enabled off. (4, 6) lies inside the box, clear of the tick.
    const struct
    {
        const char *name;
        DQFilesTableButtonCell::State state;
        qreal tileTop;
        QColor fill;
    } cases[] = {
        {"enabled off", {true, false, false}, 0, QColor(0xff, 0xff, 0xff)},
        {"enabled on", {true, true, false}, 18, QColor(0x3d, 0x7b, 0xd9)},
        {"pressed", {true, true, true}, 36, QColor(0xd9, 0xd9, 0xd9)},
        {"disabled off", {false, false, false}, 54, QColor(0xf2, 0xf2, 0xf2)},
        {"disabled on", {false, true, true}, 72, QColor(0xa9, 0xc1, 0xe6)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DQFilesTableButtonCell::checkBoxTile(c.state), QRectF(0, c.tileTop, 17, 18));
        for (qreal ratio : {1.0, 2.0}) {
            QImage image = kittest::transparentImage(QSize(30, 30), ratio);
            QPainter painter(&image);
            DQFilesTableButtonCell::draw(&painter, QRectF(0, 0, 30, 30), false, c.state);
            painter.end();
            EXPECT_TRUE(nearColour(sample(image, 4, 6), c.fill, 8)) << ratio;
            // The tile covers 17 x 18 of the 30 x 30 frame, so the point (20, 20) stays
            // transparent unless the tile was stretched.
            EXPECT_EQ(sample(image, 20, 20).alpha(), 0) << "the tile keeps its own size";
        }
    }

    EXPECT_EQ(DQFilesTableButtonCell::infoTile(), QRectF(0, 0, 17, 18));
    // This frame is twice the tile's size, and (17, 30) lies below an unstretched tile's 18, so
    // colour there proves the stretching.
    QImage image = kittest::transparentImage(QSize(34, 36), 1);
    QPainter painter(&image);
    DQFilesTableButtonCell::draw(&painter, QRectF(0, 0, 34, 36), true, {false, false, false});
    painter.end();
    EXPECT_TRUE(nearColour(sample(image, 17, 30), QColor(0x8a, 0x8a, 0x8a), 8)) << "stretched over the frame";
}

TEST(DQFilesTableButton, anEnabledCheckBoxTogglesAndADisabledOneOnlyExplainsOnASingleClick)
{
    QWidget window;
    window.resize(200, 200);
    auto *button = new DQFilesTableButton(&window);
    button->move(40, 40);
    button->resize(button->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy toggled(button, &QAbstractButton::toggled);

    auto file = fileIn(16);
    // The file is changed in place further down without being set again, so the later expectations
    // need the button to look at the file's state when it is clicked.
    button->setObjectValue(file);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Protected: the information button.
    file->setRemoveForbidden(true);
    button->setChecked(false);
    button->setCheckBoxEnabled(false);
    // Unchecking by code emits toggled as well, so the spy is cleared after it; from here on a
    // toggle could only come from a click.
    toggled.clear();
    QTest::mouseDClick(button, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the second click of a double click opens nothing";
    QTest::mouseClick(button, Qt::LeftButton);
    auto *popover = qobject_cast<DQAlertPopoversController *>(QApplication::activePopupWidget());
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->type(), DQAlertPopoverTypePhotoBooth);
    EXPECT_EQ(popover->popoverMessage(),
              DQLocalizedStrings::localizedString(QStringLiteral("TextField_PhotoBoothPopover")));
    EXPECT_GE(popover->y(), button->mapToGlobal(QPoint(0, button->height())).y()) << "below the button";
    popover->close();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(toggled.isEmpty());

    // Gone from disk: a disabled check box that neither toggles nor explains.
    file->setWasRemovedOutside(true);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(button->isChecked());
    QApplication::processEvents();
}

TEST(DQFilesTableButton, looksLikeACheckBoxOrAnInformationButton)
{
    auto file = fileIn(-1);
    const struct
    {
        const char *name;
        bool forbidden;
        bool checked;
    } cases[] = {
        {"files-check-box-off", false, false},
        {"files-check-box-on", false, true},
        {"files-info-button", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        file->setRemoveForbidden(c.forbidden);
        DQFilesTableButton button;
        button.resize(button.sizeHint());
        button.setObjectValue(file);
        button.setCheckBoxEnabled(DQFilesTableButtonCell::isCheckBoxEnabled(file.get()));
        button.setChecked(c.checked);
        const QImage image = kittest::snapshot(&button, QString::fromLatin1(c.name), 2);
        EXPECT_EQ(sample(image, 0, 0).alpha(), 0) << "the corner stays clear";
        // The point (8, 9) is about the middle of a 17 x 18 tile; only opacity is tested here, as
        // the tile test above covers the colours.
        EXPECT_EQ(sample(image, 8, 9).alpha(), 255) << "something is drawn in the middle";
    }
}

} // namespace
