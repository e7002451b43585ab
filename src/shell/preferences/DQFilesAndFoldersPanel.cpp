/*
 * Sets up Qt's own file dialog for folders, files or both and runs it as a sheet on the
 * preferences window. begin() creates the panel and gives the window a callback for its end. On
 * Select, accept() may put the views' selection into m_chosen; the callback then reads
 * chosenPaths(), puts the panel away and passes on file URLs.
 */
#include "shell/preferences/DQFilesAndFoldersPanel.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQPath.h"
#include "shell/preferences/DQPreferencesWindow.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QPointer>

DQFilesAndFoldersPanel::DQFilesAndFoldersPanel(QWidget *parent, Choice choice) : QFileDialog(parent), m_choice(choice)
{
    setObjectName(QStringLiteral("PreferencesOpenPanel"));
    // The selection code here works on the views that Qt's own dialog holds as child widgets; with
    // a native dialog it would have nothing to work on.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontResolveSymlinks, true);
    setFileMode(choice == Choice::Folders ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    if (choice == Choice::Folders)
        setOption(QFileDialog::ShowDirsOnly, true);
    setLabelText(QFileDialog::Accept,
                 DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_Select"), QStringLiteral("Buttons")));
    setDirectory(QDir::homePath());
    // Qt gives its two file views these names. setFileMode sets their selection mode, to single
    // for folders, so this widening has to come after it.
    for (const QString &name : {QStringLiteral("listView"), QStringLiteral("treeView")}) {
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>(name))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
}

QStringList DQFilesAndFoldersPanel::chosenPaths() const
{
    return m_chosen.isEmpty() ? selectedFiles() : m_chosen;
}

QStringList DQFilesAndFoldersPanel::selectedInView() const
{
    for (const QString &name : {QStringLiteral("listView"), QStringLiteral("treeView")}) {
        const auto *view = findChild<QAbstractItemView *>(name);
        // The dialog holds both views, but only the one being shown counts.
        if (!view || !view->isVisibleTo(this) || !view->selectionModel())
            continue;
        const auto *model = qobject_cast<const QFileSystemModel *>(view->model());
        if (!model)
            continue;
        QStringList paths;
        // selectedRows gives one index for a row, so the columns of the detail view do not repeat
        // a path.
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            paths.append(model->filePath(index));
        if (!paths.isEmpty())
            return paths;
    }
    return {};
}

void DQFilesAndFoldersPanel::accept()
{
    if (m_choice == Choice::FilesAndFolders) {
        const QStringList selected = selectedInView();
        if (!selected.isEmpty()) {
            m_chosen = selected;
            // QDialog's accept and not QFileDialog's, which would open a selected folder instead
            // of finishing.
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}

bool DQFilesAndFoldersPanel::begin(DQPreferencesWindow *window, Choice choice,
                                   std::function<void(const QList<QUrl> &)> done)
{
    if (!window || window->attachedSheet())
        return false;
    auto *panel = new DQFilesAndFoldersPanel(window, choice);
    // The guard lets the callback notice that the panel was destroyed before the sheet ended.
    QPointer<DQFilesAndFoldersPanel> guarded(panel);
    const bool begun = window->beginSheet(panel, [guarded, done = std::move(done)](int result) {
        if (!guarded)
            return;
        const QStringList paths = guarded->chosenPaths();
        // Out of the way before anything it chose is acted on (which may ask the next question).
        guarded->hide();
        guarded->deleteLater();
        if (result != QDialog::Accepted || !done)
            return;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(DQPath::fileURL(path));
        if (!urls.isEmpty())
            done(urls);
    });
    // If the sheet did not begin, the panel is deleted at once and does not linger as a child of
    // the window.
    if (!begun)
        delete panel;
    return begun;
}
