/*
 * Fills the two lines of the status view for each stage of a scan, labels buttons, and runs the
 * question asked before a new scan. The show functions keep no state: each writes straight into
 * the view it is given. The question is a message box handed to the window as a sheet; its answer
 * is recovered later from the object name of the clicked button and passed on through a callback.
 */
#include "scan-window/DQScanWindowTexts.h"

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/DQStringFormat.h"
#include "scan-window/DQMainWindow.h"
#include "scan-window/DQScanScenario.h"
#include "scan-window/DQStatusTextView.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kButtonsTable = QStringLiteral("Buttons");

// The byte count is turned into readable text first, and that text then fills the placeholder in
// the localized pattern.
QString sized(const QString &key, quint64 size)
{
    return DQLocalizedStrings::format(key, QStringLiteral("Localizable"), {DQSizeText::stringWithSize(size)});
}

} // namespace

QString DQScanWindowTexts::text(const QString &key)
{
    return DQLocalizedStrings::localizedString(key);
}

QString DQScanWindowTexts::buttonText(const QString &key)
{
    return DQLocalizedStrings::localizedString(key, kButtonsTable);
}

void DQScanWindowTexts::setButtonTexts(QAbstractButton *button, const QString &titleKey, const QString &toolTipKey)
{
    button->setText(buttonText(titleKey));
    button->setToolTip(buttonText(toolTipKey));
}

void DQScanWindowTexts::showAddingFolders(DQStatusTextView *view)
{
    view->setStatus(text(QStringLiteral("StatusTextViewStatus_AddingFolders")));
    view->setSubStatus(text(QStringLiteral("StatusTextViewSubStatus_AddingFolders")));
}

// Sets the main line only. The line below belongs to showFoundSoFar(), so the running size can
// change without touching this one.
void DQScanWindowTexts::showScanning(DQStatusTextView *view)
{
    view->setStatus(text(QStringLiteral("StatusTextViewStatus_Scanning")));
}

void DQScanWindowTexts::showFoundSoFar(DQStatusTextView *view, quint64 size)
{
    view->setSubStatus(sized(QStringLiteral("StatusTextViewSubStatus_Found"), size));
}

void DQScanWindowTexts::showFound(DQStatusTextView *view, quint64 size)
{
    view->setStatus(sized(QStringLiteral("StatusTextViewStatus_FoundDuplicates"), size));
    view->setSubStatus(DQScanScenario(DQScanScenario::FoundDuplicatesPhrases).randomPhrase());
}

// Starts from the plain "no duplicates" wording and replaces both lines when a root was refused.
// For example, Excluded with singleFolder false gives the "OneOfTheFoldersIsExcluded" status; with
// Refusal::None, singleFolder has no effect.
void DQScanWindowTexts::showNothingFound(DQStatusTextView *view, Refusal refusal, bool singleFolder)
{
    QString status = text(QStringLiteral("StatusTextViewStatus_NoDuplicates"));
    QString subStatus = DQScanScenario(DQScanScenario::NothingFoundPhrases).randomPhrase();
    if (refusal == Refusal::Protected) {
        status = text(singleFolder ? QStringLiteral("StatusTextViewStatus_TheOnlyFolderProtected")
                                   : QStringLiteral("StatusTextViewStatus_OneOfTheFoldersIsProtected"));
        subStatus = text(QStringLiteral("StatusTextViewSubStatus_CantScanProtectedFolder"));
    } else if (refusal == Refusal::Excluded) {
        status = text(singleFolder ? QStringLiteral("StatusTextViewStatus_TheOnlyFolderExcluded")
                                   : QStringLiteral("StatusTextViewStatus_OneOfTheFoldersIsExcluded"));
        subStatus = text(QStringLiteral("StatusTextViewSubStatus_CantScanExcludedFolder"));
    }
    view->setStatus(status);
    view->setSubStatus(subStatus);
}

void DQScanWindowTexts::showScanError(DQStatusTextView *view)
{
    view->setStatus(text(QStringLiteral("StatusTextViewStatus_ScanningError")));
    view->setSubStatus(DQScanScenario(DQScanScenario::ScanErrorPhrases).randomPhrase());
}

const QString DQScanWindowTexts::ConfirmNewScanName = QStringLiteral("NewScanQuestion");

// Returns as soon as the sheet is handed over, so a true result means only that the question was
// put; the answer arrives through `done`.
bool DQScanWindowTexts::beginConfirmNewScan(DQMainWindow *window, std::function<void(bool confirmed)> done)
{
    if (!window)
        return false;
    auto *alert = new QMessageBox(window);
    alert->setObjectName(ConfirmNewScanName);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(text(QStringLiteral("AlertMessageText_StartNewScan")));
    alert->setInformativeText(DQStringFormat::format(text(QStringLiteral("AlertMessageDescription_StartNewScan")), {}));
    QPushButton *cancel = alert->addButton(buttonText(QStringLiteral("ButtonTitle_Cancel")), QMessageBox::RejectRole);
    QPushButton *ok = alert->addButton(buttonText(QStringLiteral("ButtonTitle_OK")), QMessageBox::AcceptRole);
    // newScanConfirmed() recognizes the button by this name, because its title changes with the
    // language. The two strings must stay the same.
    ok->setObjectName(QStringLiteral("ok"));
    // Return picks Cancel, so a hasty key press keeps the results.
    alert->setDefaultButton(cancel);
    // The answer is read while the box still exists. The box goes through deleteLater() because it
    // may still be in use further up the call stack.
    const bool begun = window->beginSheet(alert, [alert, done = std::move(done)](int) {
        const bool confirmed = newScanConfirmed(alert);
        alert->deleteLater();
        if (done)
            done(confirmed);
    });
    // A refused sheet never runs the callback that would free the box, so it is freed here.
    if (!begun)
        delete alert;
    return begun;
}

bool DQScanWindowTexts::newScanConfirmed(const QMessageBox *question)
{
    // A null question, or one closed with no button clicked, counts as not confirmed.
    const QAbstractButton *clicked = question ? question->clickedButton() : nullptr;
    return clicked && clicked->objectName() == QLatin1String("ok");
}
