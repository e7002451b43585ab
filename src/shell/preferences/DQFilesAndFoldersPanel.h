#pragma once

#include <QFileDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class DQPreferencesWindow;

// The open panel of the preferences: our own (non-native) file dialog, several items at once,
// choosing folders only, files only, or both. The platform dialogs choose either files or
// folders; for both, Select takes whatever is selected in the list, folders included, and only
// with nothing selected does it fall back to the dialog's own handling (a typed name, or
// opening a folder).
class DQFilesAndFoldersPanel : public QFileDialog
{
    Q_OBJECT

public:
    enum class Choice { Folders, Files, FilesAndFolders };

    DQFilesAndFoldersPanel(QWidget *parent, Choice choice);

    Choice choice() const { return m_choice; }
    // The items chosen, as absolute paths, once the panel was confirmed.
    QStringList chosenPaths() const;

    // Shows a panel as a sheet on the window, prompt "ButtonTitle_Select", and hands the chosen
    // items to done when the user confirms (a cancelled panel calls nothing). False while the
    // window already shows a sheet.
    static bool begin(DQPreferencesWindow *window, Choice choice, std::function<void(const QList<QUrl> &urls)> done);

public Q_SLOTS:
    void accept() override;

private:
    QStringList selectedInView() const;

    Choice m_choice;
    QStringList m_chosen;
};
