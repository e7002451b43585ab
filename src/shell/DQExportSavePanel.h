#pragma once

#include "engine/DQExportPanel.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DQDuplicatesController;
class QWidget;

// One export of the selected duplicates as a list, from the menu: the save panel (window-modal on
// the main window), then the result store's write, then, should the write fail, its alert. Nothing
// here runs an event loop of its own: the panel is open()ed, and the store is handed the path the
// user already chose.
//
// `finished` runs exactly once, on every way out: a cancel, a written list, a failed write once its
// alert is closed, and a panel or alert torn down without an answer (its window went). The object
// deletes itself afterwards. Main thread only.
class DQExportSavePanel : public QObject, public DQExportPanel
{
    Q_OBJECT

public:
    // Opens the save panel at once.
    static DQExportSavePanel *begin(QWidget *window, std::shared_ptr<DQDuplicatesController> store,
                                    std::function<void()> finished);
    ~DQExportSavePanel() override;

    QFileDialog *savePanel() const { return m_savePanel; }
    QMessageBox *errorAlert() const { return m_errorAlert; }

    // DQExportPanel: the path chosen in the panel (the store asks once the user has chosen).
    std::optional<QString> chooseExportPath(const QString &placeholderName, const QString &title,
                                            const QString &buttonTitle) override;
    void showExportError(const QString &message, const QString &details, std::function<void()> dismissed) override;

private:
    DQExportSavePanel(QWidget *window, std::shared_ptr<DQDuplicatesController> store, std::function<void()> finished);
    void open();
    void panelDone(int result);
    void finish();

    QPointer<QWidget> m_window;
    std::shared_ptr<DQDuplicatesController> m_store;
    std::function<void()> m_finished;
    QPointer<QFileDialog> m_savePanel;
    QPointer<QMessageBox> m_errorAlert;
    std::optional<QString> m_chosenPath;
    bool m_done = false;
};
