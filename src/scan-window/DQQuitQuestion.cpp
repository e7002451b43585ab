/*
 * Builds the quit warning as a message box and later reads its answer. Both functions are static
 * and keep no state, so the object name set on the quit button is what links them: create() writes
 * it and quitChosen() looks for it on the clicked button.
 */
#include "scan-window/DQQuitQuestion.h"

#include "platform/DQLocalizedStrings.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kQuitButtonName = QStringLiteral("QuitDupliqaButton");

} // namespace

QMessageBox *DQQuitQuestion::create(QWidget *parent, const QString &objectName)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(DQLocalizedStrings::localizedString(QStringLiteral("AlertMessageText_QuitingDupliqaQuestion")));
    box->setInformativeText(
        DQLocalizedStrings::localizedString(QStringLiteral("AlertAdditionalText_QuitingDupliqaQuestion")));
    const QString buttons = QStringLiteral("Buttons");
    QPushButton *continueButton =
        box->addButton(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_ContinueScan"), buttons),
                       QMessageBox::RejectRole);
    QPushButton *quitButton =
        box->addButton(DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_QuitDupliqa"), buttons),
                       QMessageBox::DestructiveRole);
    continueButton->setObjectName(QStringLiteral("ContinueScanButton"));
    quitButton->setObjectName(kQuitButtonName);
    box->setDefaultButton(continueButton);
    // Escape, or closing the box by its title bar, now counts as a click on the continue button,
    // so quitChosen() gives false for both.
    box->setEscapeButton(continueButton);
    return box;
}

bool DQQuitQuestion::quitChosen(const QMessageBox *box)
{
    // clickedButton() is null while the box has not been answered, and that counts as not
    // quitting.
    const QAbstractButton *clicked = box->clickedButton();
    return clicked && clicked->objectName() == kQuitButtonName;
}
