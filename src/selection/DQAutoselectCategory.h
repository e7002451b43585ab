#pragma once

// Which of the user's two lists an entry of "AutoselectList" belongs to (its "Category").
enum DQAutoselectCategory : int {
    DQAutoselectCategoryAlways = 0, // copies inside are preferred for removal
    DQAutoselectCategoryNever = 1,  // copies inside are never marked by the rule chain
};
