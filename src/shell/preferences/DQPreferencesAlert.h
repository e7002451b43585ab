#pragma once

#include <QString>

#include <functional>

class DQPreferencesWindow;
class QMessageBox;

// The questions the preferences ask as sheets: a message, a plain informative text and two
// buttons. The answer is a return code as the alerts have always given it: 1 for the default
// button, 0 for the alternate one, -1 when the sheet closed otherwise.
class DQPreferencesAlert
{
public:
    static constexpr int kDefaultReturn = 1;
    static constexpr int kAlternateReturn = 0;
    static constexpr int kOtherReturn = -1;

    // Object names of the two buttons, for whoever needs to find them.
    static const QString DefaultButtonName;   // "defaultButton"
    static const QString AlternateButtonName; // "alternateButton"

    DQPreferencesAlert() = delete;

    // Texts are shown as given (plain text, never read as a format). The button titles are keys of
    // the "Buttons" table. The alert goes when answered. False (nothing shown) while the window
    // already shows a sheet.
    static bool begin(DQPreferencesWindow *window, const QString &objectName, const QString &message,
                      const QString &informativeText, const QString &defaultButtonKey,
                      const QString &alternateButtonKey, std::function<void(int returnCode)> done);

    static int returnCode(const QMessageBox *alert);
};
