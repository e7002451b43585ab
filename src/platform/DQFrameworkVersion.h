#pragma once

// The version number of the desktop framework the program behaves as if it ran on. Several
// features choose between an older and a newer behaviour by it (above 1138: clean-up reminders;
// above 1265: the full-size main window, the upgrade offer, translucent panels). On Linux we always
// take the newer branches; DUPLIQA_APPKIT_VERSION overrides the number so tests can exercise the
// older ones.
class DQFrameworkVersion
{
public:
    static constexpr double kDefaultAppKitVersion = 1404;

    static double appKitVersionNumber();
};
