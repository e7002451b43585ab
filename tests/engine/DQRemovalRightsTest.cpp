#include "engine/DQRemovalRights.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each folder's answer is kept for the files of that folder only, asked in either order.
TEST(RemovalRightsTest, eachFolderAnswersForItsOwnFiles)
{
    dqtest::TempTree tree;
    const QString kept = tree.write("here/a", "a");
    const QString sibling = tree.write("here/b", "b");
    const QString nested = tree.write("here/inner/c", "c");
    // A folder that is gone grants nothing, whoever asks.
    const QString gone = tree.filePath("gone/d");
    struct Case
    {
        QString path;
        bool deletable;
    } const cases[] = {{kept, true}, {gone, false}, {sibling, true}, {nested, true}, {gone, false}};

    for (const bool reversed : {false, true}) {
        DQRemovalRights rights;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case &c = cases[reversed ? std::size(cases) - 1 - k : k];
            EXPECT_EQ(rights.isDeletable(c.path), c.deletable) << qPrintable(c.path);
            EXPECT_EQ(DQRemovalRights::pathIsDeletable(c.path), c.deletable) << qPrintable(c.path);
        }
    }
}

} // namespace
