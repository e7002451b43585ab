/*
 * Builds two alert dialogs and turns their buttons into the caller's callbacks, returning as soon
 * as a dialog is open. Both kinds start in makeAlert(), which leaves the button box out of the
 * layout so that the connection alert can put its progress bar above it. The members are
 * QPointers, so they go null when a dialog deletes itself, and later calls have to allow for that.
 * Callbacks hang on the dialog's signals: deleting a dialog drops them silently, while closing it
 * would report a rejection.
 */
#include "shell/DQCompatibilityDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int progressWidth = 295;
constexpr int progressHeight = 16;

// A dialog with the two texts (shown as they are, never as markup) and its buttons.
QDialog *makeAlert(const DQCompatibilityAlerts::Texts &texts, QDialogButtonBox **buttons, QPushButton **defaultButton,
                   QPushButton **alternateButton)
{
    // The dialog has no parent. Closing it frees it through WA_DeleteOnClose, and the destructor
    // below deletes one that still exists.
    auto *dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Dupliqa"));
    auto *layout = new QVBoxLayout(dialog);
    auto *message = new QLabel(texts.message, dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto *informative = new QLabel(texts.informative, dialog);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);
    layout->addWidget(informative);
    *buttons = new QDialogButtonBox(dialog);
    *defaultButton = (*buttons)->addButton(texts.defaultButton, QDialogButtonBox::AcceptRole);
    (*defaultButton)->setDefault(true);
    *alternateButton = texts.alternateButton.isEmpty()
                           ? nullptr
                           : (*buttons)->addButton(texts.alternateButton, QDialogButtonBox::RejectRole);
    return dialog;
}

} // namespace

DQCompatibilityDialogs::~DQCompatibilityDialogs()
{
    delete m_connection;
    delete m_result;
}

void DQCompatibilityDialogs::showConnectionAlert(const Texts &texts, std::function<void()> onDefault,
                                                 std::function<void()> onAlternate)
{
    // Both buttons are required, since makeAlert() gives a null alternate button for an empty
    // title and the connections below need a real one. An alert already up stays.
    if (texts.defaultButton.isEmpty() || texts.alternateButton.isEmpty())
        return;
    delete m_connection;
    QDialogButtonBox *buttons = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *alternateButton = nullptr;
    m_connection = makeAlert(texts, &buttons, &defaultButton, &alternateButton);
    m_connection->setObjectName(QStringLiteral("compatibilityConnectionAlert"));
    m_progress = new QProgressBar(m_connection);
    m_progress->setFixedSize(progressWidth, progressHeight);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_progress->hide();
    m_connection->layout()->addWidget(m_progress);
    m_connection->layout()->addWidget(buttons);
    m_connectionDefault = defaultButton;
    // The buttons act without closing the alert: asking the server keeps it up with the bar moving.
    QObject::connect(defaultButton, &QPushButton::clicked, m_connection, [onDefault] { onDefault(); });
    QObject::connect(alternateButton, &QPushButton::clicked, m_connection, [onAlternate] { onAlternate(); });
    // Escape and the window's close button arrive as rejected, so they count as the alternate
    // choice. The button box's own signals stay unconnected, which is why a click leaves the alert
    // up.
    QObject::connect(m_connection, &QDialog::rejected, m_connection, [onAlternate] { onAlternate(); });
    m_connection->open();
}

void DQCompatibilityDialogs::setConnectionProgress(bool running)
{
    if (!m_progress || !m_connectionDefault)
        return;
    // A busy bar while running; hidden when stopped.
    m_progress->setRange(0, running ? 0 : 1);
    m_progress->setVisible(running);
    // Blocks a second request while one runs; the alternate button stays usable.
    m_connectionDefault->setEnabled(!running);
}

void DQCompatibilityDialogs::closeConnectionAlert()
{
    if (!m_connection)
        return;
    // Closing a visible dialog rejects it, which would call onAlternate as if the user had chosen
    // it, so its connections are cut first. The member is cleared beforehand, and WA_DeleteOnClose
    // frees the dialog.
    QDialog *alert = m_connection;
    m_connection = nullptr;
    alert->disconnect();
    alert->close();
}

void DQCompatibilityDialogs::showResultAlert(const Texts &texts, std::function<void(bool defaultChosen)> done)
{
    delete m_result;
    QDialogButtonBox *buttons = nullptr;
    QPushButton *defaultButton = nullptr;
    QPushButton *alternateButton = nullptr;
    m_result = makeAlert(texts, &buttons, &defaultButton, &alternateButton);
    m_result->setObjectName(QStringLiteral("compatibilityResultAlert"));
    m_result->layout()->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, m_result, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, m_result, &QDialog::reject);
    // Either button or Escape ends here once, and whatever is not Accepted reports false.
    QObject::connect(m_result, &QDialog::finished, m_result, [done](int result) { done(result == QDialog::Accepted); });
    m_result->open();
}
