/*
 * Drives the file and folder panel as a sheet on a preferences window. Each test begins the panel,
 * gets it back as the window's attached sheet, then accepts or rejects it and checks what reached
 * the callback. Either ending must leave the window without a sheet.
 */
#include "shell/preferences/DQFilesAndFoldersPanel.h"

#include "shell/preferences/DQPreferencesWindow.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QFileSystemModel>

#include <gtest/gtest.h>

namespace {

// The list of the panel's own (non-native) dialog, once it shows the folder's entries.
QAbstractItemView *loadedList(QFileDialog *panel, int entries)
{
    auto *view = panel->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view)
        return nullptr;
    // QFileSystemModel gathers entries in the background, so the event loop has to run until the
    // count is right. A timeout gives null, as a missing view does.
    const bool loaded =
        dqtest::spinUntil([view, entries] { return view->model()->rowCount(view->rootIndex()) == entries; });
    return loaded ? view : nullptr;
}

TEST(DQFilesAndFoldersPanelTest, selectTakesTheFoldersAndFilesSelectedInTheList)
{
    dqtest::TempTree tree;
    const QString folder = tree.mkdir(QStringLiteral("Folder"));
    const QString file = tree.write(QStringLiteral("file.txt"), "x");
    DQPreferencesWindow window;
    window.show();

    QList<QUrl> chosen;
    ASSERT_TRUE(DQFilesAndFoldersPanel::begin(&window, DQFilesAndFoldersPanel::Choice::FilesAndFolders,
                                              [&chosen](const QList<QUrl> &urls) { chosen = urls; }));
    auto *panel = qobject_cast<DQFilesAndFoldersPanel *>(window.attachedSheet());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(DQFilesAndFoldersPanel::begin(&window, DQFilesAndFoldersPanel::Choice::Files, {}))
        << "one sheet at a time";
    panel->setDirectory(tree.path());
    // The tree holds one folder and one file. Selecting before both are listed would miss entries.
    QAbstractItemView *list = loadedList(panel, 2);
    ASSERT_NE(list, nullptr);
    list->selectAll();
    panel->accept();

    QStringList paths;
    for (const QUrl &url : chosen)
        paths.append(url.toLocalFile());
    // The selection order is not part of the check. After sorting, "Folder" comes before
    // "file.txt" because capitals sort first.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{folder, file}));
    EXPECT_EQ(window.attachedSheet(), nullptr);
}

TEST(DQFilesAndFoldersPanelTest, aCancelledPanelHandsOverNothing)
{
    DQPreferencesWindow window;
    window.show();
    bool called = false;
    ASSERT_TRUE(DQFilesAndFoldersPanel::begin(&window, DQFilesAndFoldersPanel::Choice::Folders,
                                              [&called](const QList<QUrl> &) { called = true; }));
    auto *panel = qobject_cast<DQFilesAndFoldersPanel *>(window.attachedSheet());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    // Rejecting ends the sheet at once, so both results can be checked without running the event
    // loop.
    panel->reject();
    EXPECT_FALSE(called);
    EXPECT_EQ(window.attachedSheet(), nullptr);
}

} // namespace
