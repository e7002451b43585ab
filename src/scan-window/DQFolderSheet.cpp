/*
 * Builds a folder chooser, shows it as a sheet on the main window and reports the chosen folders
 * through a callback once the sheet has closed. The answer goes through the same folder test as a
 * drop.
 */
#include "scan-window/DQFolderSheet.h"

#include "scan-window/DQDropView.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanWindowTexts.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

bool DQFolderSheet::begin(DQMainWindow *window, std::function<void(const QStringList &folders)> done)
{
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    // With links resolved, a chosen link would come back as its target and pass the folder test.
    panel->setOption(QFileDialog::DontResolveSymlinks, true);
    panel->setLabelText(QFileDialog::Accept, DQScanWindowTexts::buttonText(QStringLiteral("ButtonTitle_Add")));
    panel->setDirectory(QDir::homePath());
    // Directory mode selects one entry at a time; the Qt dialog's two inner views, found by object
    // name, are switched to multiple selection.
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The panel deletes itself on close, so the callback checks that it still exists before
    // reading the selection.
    QPointer<QFileDialog> guarded(panel);
    const bool shown = window->beginSheet(panel, [guarded, done = std::move(done)](int result) {
        const bool added = result == QDialog::Accepted && guarded;
        done(added ? scannableFolders(guarded->selectedFiles()) : QStringList());
    });
    // A refused sheet never closes, so its delete-on-close would not fire.
    if (!shown)
        delete panel;
    return shown;
}

QStringList DQFolderSheet::scannableFolders(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (QDir::isAbsolutePath(path) && DQDropView::isPathAcceptableForScan(path))
            folders.append(path);
    }
    return folders;
}
