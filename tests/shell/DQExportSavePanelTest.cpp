/*
 * Checks that an export of the selected duplicates reports its end once, whichever way it ends.
 * Each run starts with a save panel on a window; the test then cancels, picks a file, or destroys
 * the window under it. The panel object writes through the shared store, shows an alert if that
 * fails, calls the finished callback and deletes itself. Deferred deletions need an event loop,
 * which is not running here, so the tests flush them by hand before checking that the panel is
 * gone.
 */
#include "shell/DQExportSavePanel.h"

#include "engine/DQDuplicatesController.h"
#include "platform/DQLog.h"
#include "platform/DQNotificationCenter.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// One export from the menu: the panel, the store's write and its alert, and how often it ended.
class DQExportSavePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Swallows the log lines, which the failing writes below would otherwise print.
        DQLog::setSinkForTesting([](const QString &) {});
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        window->show();
        DQNotificationCenter::defaultCenter().addObserver(DQDuplicatesController::exportPanelDidCloseNotification(),
                                                          nullptr, &observer,
                                                          [this](const DQNotification &) { ++closeNotices; });
    }

    // The order matters: the observer goes first so that closing the window no longer counts
    // notices, then pending deletions are carried out, and the log sink is restored only after
    // everything that might still log is gone.
    void TearDown() override
    {
        DQNotificationCenter::defaultCenter().removeObservers(&observer);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DQLog::setSinkForTesting(nullptr);
    }

    // The returned panel is not owned by the test and may delete itself, so tests that look at it
    // after its end hold it in a QPointer.
    DQExportSavePanel *begin()
    {
        return DQExportSavePanel::begin(window.get(), store, [this] { ++finished; });
    }

    void choose(DQExportSavePanel *panel, const QString &path)
    {
        QFileDialog *dialog = panel->savePanel();
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    }

    dqtest::TempTree tree;
    std::shared_ptr<DQDuplicatesController> store = std::make_shared<DQDuplicatesController>();
    std::unique_ptr<QWidget> window;
    QObject observer;
    int finished = 0;
    int closeNotices = 0;
};

TEST_F(DQExportSavePanelTest, theSavePanelOpensOnTheWindowWithTheExportTexts)
{
    DQExportSavePanel *panel = begin();
    QFileDialog *dialog = panel->savePanel();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Selected Duplicates"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Export"));
    EXPECT_EQ(finished, 0);
    // Closes the dialog, so the export is over before TearDown takes the window away.
    dialog->reject();
}

TEST_F(DQExportSavePanelTest, everyWayOutOfTheExportEndsItExactlyOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(DQExportSavePanel *)> act;
        bool written;
    };
    // Given without an extension; the file is expected at list.txt, so the panel has to supply the
    // suffix.
    const QString good = tree.filePath(QStringLiteral("list"));
    // The folder does not exist, which makes the write fail after the dialog has been accepted.
    const QString nowhere = tree.filePath(QStringLiteral("no-such-folder/list.txt"));
    const Case cases[] = {
        {"cancel", [](DQExportSavePanel *panel) { panel->savePanel()->reject(); }, false},
        {"written", [&](DQExportSavePanel *panel) { choose(panel, good); }, true},
        {"window closed under the panel", [&](DQExportSavePanel *) { window.reset(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        finished = 0;
        // The last case destroys the window. Making it again on demand keeps the cases independent
        // of their order.
        if (!window) {
            window = std::make_unique<QWidget>();
            window->show();
        }
        // A file left by an earlier case would hide a missing write or look like an unwanted one.
        QFile::remove(good + QStringLiteral(".txt"));
        QPointer<DQExportSavePanel> panel = begin();
        c.act(panel);
        // The callback has already run when the action returns. The count is read again after the
        // flush, because destroying the panel must not report a second end.
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(QFile::exists(good + QStringLiteral(".txt")), c.written);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(finished, 1);
    }

    // A failed write is over once its alert has been closed, and says so to the store's listeners once.
    window = std::make_unique<QWidget>();
    window->show();
    finished = 0;
    closeNotices = 0;
    QPointer<DQExportSavePanel> panel = begin();
    choose(panel, nowhere);
    ASSERT_FALSE(panel.isNull());
    QMessageBox *alert = panel->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // While the alert is open the export is still running, so the panel must be alive and the
    // callback not yet called.
    EXPECT_EQ(finished, 0);
    alert->buttons().first()->click();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closeNotices, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());

    // And an alert that goes with its window ends the export all the same.
    finished = 0;
    closeNotices = 0;
    panel = begin();
    choose(panel, nowhere);
    ASSERT_NE(panel->errorAlert(), nullptr);
    // Destroys the window with the alert still open: the callback and the store's notice must each
    // come once, just as after a click on the alert's button.
    window.reset();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closeNotices, 1);
}

} // namespace
