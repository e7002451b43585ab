/*
 * Runs one export as a chain of signals: the save panel's answer reaches panelDone(), which stores
 * the path and calls the result store. The store gets that path back through chooseExportPath()
 * and reports a failed write through showExportError(). Each way out leads to finish(), which acts
 * only the first time. The object is a child of the window, so it may also be destroyed midway,
 * and the destroyed handlers cover dialogs that vanish unanswered.
 */
#include "shell/DQExportSavePanel.h"

#include "engine/DQDuplicatesController.h"
#include "platform/DQLocalizedStrings.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

// The caller does not own the returned object, which deletes itself after finishing; hold it only
// in a pointer that notices deletion.
DQExportSavePanel *DQExportSavePanel::begin(QWidget *window, std::shared_ptr<DQDuplicatesController> store,
                                            std::function<void()> finished)
{
    auto *panel = new DQExportSavePanel(window, std::move(store), std::move(finished));
    panel->open();
    return panel;
}

DQExportSavePanel::DQExportSavePanel(QWidget *window, std::shared_ptr<DQDuplicatesController> store,
                                     std::function<void()> finished)
    : QObject(window), m_window(window), m_store(std::move(store)), m_finished(std::move(finished))
{}

DQExportSavePanel::~DQExportSavePanel()
{
    // Torn down with its window before an answer came: the export is over all the same.
    finish();
    // finish() has already set m_done, so the destroyed handlers set off by these deletions cannot
    // report a second end. An open error alert still runs its dismissed callback.
    delete m_savePanel.data();
    delete m_errorAlert.data();
}

void DQExportSavePanel::open()
{
    // The panel opens before the store is asked, so it carries the texts the store would give it.
    m_savePanel = new QFileDialog(m_window, DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_Title")));
    m_savePanel->setObjectName(QStringLiteral("ExportSavePanel"));
    m_savePanel->setAcceptMode(QFileDialog::AcceptSave);
    m_savePanel->setFileMode(QFileDialog::AnyFile);
    m_savePanel->setNameFilter(QStringLiteral("Text (*.txt)"));
    m_savePanel->setDefaultSuffix(QStringLiteral("txt"));
    m_savePanel->setLabelText(
        QFileDialog::Accept,
        DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_Export"), QStringLiteral("Buttons")));
    m_savePanel->selectFile(DQLocalizedStrings::localizedString(QStringLiteral("ExportPanel_FileNamePlaceholder")));
    m_savePanel->setWindowModality(Qt::WindowModal);
    connect(m_savePanel, &QDialog::finished, this, &DQExportSavePanel::panelDone);
    connect(m_savePanel, &QObject::destroyed, this, [this] {
        // Once a path is chosen, the panel's own deferred deletion lands here too, and it must not
        // end an export whose error alert is still open.
        if (!m_chosenPath)
            finish();
    });
    m_savePanel->open();
}

void DQExportSavePanel::panelDone(int result)
{
    QFileDialog *panel = m_savePanel;
    // The selection is read before the panel is let go. Deletion is deferred because this slot
    // runs inside the panel's own signal.
    const QStringList chosen = panel ? panel->selectedFiles() : QStringList();
    if (panel)
        panel->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty() || !m_store) {
        finish();
        return;
    }
    // The path must be set before the store is called, since chooseExportPath() answers from it
    // during that call.
    m_chosenPath = chosen.first();
    m_store->exportSelectedDupes(this);
    // A failed write keeps the export open until its alert is closed.
    if (!m_errorAlert)
        finish();
}

std::optional<QString> DQExportSavePanel::chooseExportPath(const QString &placeholderName, const QString &title,
                                                           const QString &buttonTitle)
{
    Q_UNUSED(placeholderName);
    Q_UNUSED(title);
    Q_UNUSED(buttonTitle);
    return m_chosenPath;
}

void DQExportSavePanel::showExportError(const QString &message, const QString &details, std::function<void()> dismissed)
{
    m_errorAlert = new QMessageBox(QMessageBox::Critical, QString(), message, QMessageBox::NoButton, m_window);
    m_errorAlert->setObjectName(QStringLiteral("ExportErrorAlert"));
    m_errorAlert->setInformativeText(details);
    m_errorAlert->addButton(errorButtonTitle(), QMessageBox::AcceptRole);
    m_errorAlert->setWindowModality(Qt::WindowModal);
    // The two handlers below share this callback, and a closed alert sets off both: finished
    // first, then destroyed when it is deleted. Emptying it before the call makes the second a
    // no-op.
    auto once = std::make_shared<std::function<void()>>(std::move(dismissed));
    const auto dismiss = [once] {
        if (*once)
            std::exchange(*once, {})();
    };
    connect(m_errorAlert, &QDialog::finished, this, [this, dismiss] {
        dismiss();
        if (m_errorAlert)
            m_errorAlert->deleteLater();
        finish();
    });
    // Covers an alert deleted along with its window, which emits no finished signal.
    connect(m_errorAlert, &QObject::destroyed, this, [this, dismiss] {
        dismiss();
        finish();
    });
    m_errorAlert->open();
}

void DQExportSavePanel::finish()
{
    if (m_done)
        return;
    // Set before the callback runs, so a finish() reached from inside it returns at once.
    // deleteLater() is used because callers are still running in this object's slots.
    m_done = true;
    if (m_finished)
        std::exchange(m_finished, {})();
    deleteLater();
}
