#pragma once

#include <QString>

#include <functional>

// How the library-compatibility check talks to the user: a connection alert that stays up with a
// progress bar while the maker's server is asked (its buttons act without closing it), and a
// result alert. The program's own shows window-modal dialogs without nested event loops; tests
// record what would be shown.
class DQCompatibilityAlerts
{
public:
    struct Texts
    {
        QString message;
        QString informative;
        QString defaultButton;
        QString alternateButton; // empty: the default button alone
    };

    virtual ~DQCompatibilityAlerts() = default;

    virtual void showConnectionAlert(const Texts &texts, std::function<void()> onDefault,
                                     std::function<void()> onAlternate) = 0;
    // Running: the bar moves and the default button is disabled.
    virtual void setConnectionProgress(bool running) = 0;
    virtual void closeConnectionAlert() = 0;
    // `done` hears whether the default button was chosen (not when the alert is dropped).
    virtual void showResultAlert(const Texts &texts, std::function<void(bool defaultChosen)> done) = 0;
};
