/*
 * Asks a two-button question without blocking. begin() builds a message box, names its buttons and
 * passes it to the window as a sheet; when that finishes, returnCode() turns the clicked button
 * into a number for the caller's callback.
 */
#include "shell/preferences/DQPreferencesAlert.h"

#include "platform/DQLocalizedStrings.h"
#include "shell/preferences/DQPreferencesWindow.h"

#include <QMessageBox>
#include <QPushButton>

const QString DQPreferencesAlert::DefaultButtonName = QStringLiteral("defaultButton");
const QString DQPreferencesAlert::AlternateButtonName = QStringLiteral("alternateButton");

bool DQPreferencesAlert::begin(DQPreferencesWindow *window, const QString &objectName, const QString &message,
                               const QString &informativeText, const QString &defaultButtonKey,
                               const QString &alternateButtonKey, std::function<void(int)> done)
{
    // Checked before anything is built, so a refused question leaves no message box behind.
    if (!window || window->attachedSheet())
        return false;
    auto *alert = new QMessageBox(window);
    alert->setObjectName(objectName);
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(message);
    alert->setInformativeText(informativeText);
    const QString buttons = QStringLiteral("Buttons");
    QPushButton *alternate =
        alert->addButton(DQLocalizedStrings::localizedString(alternateButtonKey, buttons), QMessageBox::RejectRole);
    alternate->setObjectName(AlternateButtonName);
    QPushButton *preferred =
        alert->addButton(DQLocalizedStrings::localizedString(defaultButtonKey, buttons), QMessageBox::AcceptRole);
    preferred->setObjectName(DefaultButtonName);
    alert->setDefaultButton(preferred);
    // Escape always means Cancel, also where Cancel is the default and the other button acts.
    alert->setEscapeButton(defaultButtonKey == QLatin1String("ButtonTitle_Cancel") ? preferred : alternate);
    // QMessageBox's own result is ignored, since with custom buttons it is no usable code. The
    // answer is read while the box still exists, and deleteLater() is needed because this runs
    // inside the box's own finished signal. The callback comes last, with the sheet already
    // hidden, so it can ask the next question.
    const bool begun = window->beginSheet(alert, [alert, done = std::move(done)](int) {
        const int code = returnCode(alert);
        alert->hide();
        alert->deleteLater();
        if (done)
            done(code);
    });
    if (!begun)
        delete alert;
    return begun;
}

int DQPreferencesAlert::returnCode(const QMessageBox *alert)
{
    const QAbstractButton *clicked = alert ? alert->clickedButton() : nullptr;
    if (!clicked)
        return kOtherReturn;
    // Compared by object name because the titles are localized.
    if (clicked->objectName() == DefaultButtonName)
        return kDefaultReturn;
    return clicked->objectName() == AlternateButtonName ? kAlternateReturn : kOtherReturn;
}
