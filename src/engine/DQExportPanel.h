#pragma once

#include "platform/DQLocalizedStrings.h"

#include <QString>

#include <functional>
#include <optional>

// What the export of the selected duplicates asks of the user interface: a save panel to choose
// the file and an alert for a failed write. The engine has no windows; the application implements
// this and hands it to DQDuplicatesController::exportSelectedDupes. Called on the main thread only.
class DQExportPanel
{
public:
    virtual ~DQExportPanel() = default;

    // Runs a modal save panel for a plain-text file ("txt") with the file-name field preset to the
    // placeholder. Answers the chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseExportPath(const QString &placeholderName, const QString &title,
                                                    const QString &buttonTitle) = 0;

    // Shows a critical alert with one button titled errorButtonTitle(). The message is the reason
    // the write failed, the details its description. Calls dismissed once, on the main thread,
    // when the user closed the alert (it may return before that).
    virtual void showExportError(const QString &message, const QString &details, std::function<void()> dismissed) = 0;

    // The title of the error alert's only button.
    static QString errorButtonTitle()
    {
        return DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_OK"), QStringLiteral("Buttons"));
    }
};
