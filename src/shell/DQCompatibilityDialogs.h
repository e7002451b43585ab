#pragma once

#include "shell/DQCompatibilityAlerts.h"

#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

// The compatibility check's alerts as dialogs, opened without blocking: the connection alert keeps
// itself up while its buttons act, the result alert closes on either button.
class DQCompatibilityDialogs : public DQCompatibilityAlerts
{
public:
    DQCompatibilityDialogs() = default;
    ~DQCompatibilityDialogs() override;

    void showConnectionAlert(const Texts &texts, std::function<void()> onDefault,
                             std::function<void()> onAlternate) override;
    void setConnectionProgress(bool running) override;
    void closeConnectionAlert() override;
    void showResultAlert(const Texts &texts, std::function<void(bool defaultChosen)> done) override;

    QDialog *connectionAlert() const { return m_connection; }
    QDialog *resultAlert() const { return m_result; }

private:
    QPointer<QDialog> m_connection;
    QPointer<QProgressBar> m_progress;
    QPointer<QPushButton> m_connectionDefault;
    QPointer<QDialog> m_result;
};
