#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class DQMainWindow;
class DQStatusTextView;
class QAbstractButton;
class QMessageBox;

// The scan window's words: the status lines of each moment of a scan, the buttons' titles and
// tool tips (strings table "Buttons") and the question before leaving the results. The texts come
// from the strings tables; the phrases of a finished or failed scan are picked at random from the
// bundled scenarios. Main thread only.
class DQScanWindowTexts
{
public:
    DQScanWindowTexts() = delete;

    // A text of the main strings table, and of the buttons' table.
    static QString text(const QString &key);
    static QString buttonText(const QString &key);
    static void setButtonTexts(QAbstractButton *button, const QString &titleKey, const QString &toolTipKey);

    // Why a scan found nothing: the refused root, when one was.
    enum class Refusal { None, Excluded, Protected };

    // The drop zone waiting for folders.
    static void showAddingFolders(DQStatusTextView *view);
    // Duplicates appeared while the scan goes on.
    static void showScanning(DQStatusTextView *view);
    // The sub-status while scanning: the size found so far (in bytes).
    static void showFoundSoFar(DQStatusTextView *view, quint64 size);
    // The scan found this much (in bytes).
    static void showFound(DQStatusTextView *view, quint64 size);
    // Nothing found; for a refused root, why, for the only folder or for one of several.
    static void showNothingFound(DQStatusTextView *view, Refusal refusal, bool singleFolder);
    static void showScanError(DQStatusTextView *view);

    // Asks, in a sheet on the window, before leaving the results for a new scan; `done` hears
    // whether OK was chosen. The question never holds up the caller (no nested event loop). False,
    // and `done` never called, while another sheet is up.
    static bool beginConfirmNewScan(DQMainWindow *window, std::function<void(bool confirmed)> done);
    // The question's object name, for finding it on the window.
    static const QString ConfirmNewScanName; // "NewScanQuestion"
    // The answer of a finished question: whether its OK button was chosen.
    static bool newScanConfirmed(const QMessageBox *question);
};
