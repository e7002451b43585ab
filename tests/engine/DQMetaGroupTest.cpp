/*
 * Pins the fixed name, dot image and colour of each category code in DQMetaGroup, and the
 * arithmetic of its running totals. The table test asks for the same facts through an object and
 * through the static lookups, so the two routes cannot drift apart. The counter test then drives
 * one object through a sequence of steps in which later checks depend on earlier ones.
 */
#include "engine/DQMetaGroup.h"

#include "engine/DQMetaGroupID.h"

#include <gtest/gtest.h>

namespace {

struct CategoryCase
{
    int groupID;
    const char *name;
    const char *dotImage; // empty: none
    DQColor color;
};

TEST(MetaGroupTest, eachCategoryCarriesItsNameDotAndColour)
{
    const CategoryCase cases[] = {
        {DQMetaGroupIDAllFiles, "All Files", "", {0, 0, 0, 1.0}},
        {DQMetaGroupIDOther, "Other", "LimeDot", {217, 224, 33, 1.0}},
        {DQMetaGroupIDDocuments, "Documents", "GreenDot", {136, 201, 48, 1.0}},
        {DQMetaGroupIDPictures, "Pictures", "OrangeDot", {247, 147, 30, 1.0}},
        {DQMetaGroupIDMusic, "Music", "BlueDot", {0, 153, 255, 1.0}},
        {DQMetaGroupIDMovies, "Movies", "PurpleDot", {207, 50, 207, 1.0}},
        {DQMetaGroupIDArchives, "Archives", "CyanDot", {0, 181, 181, 1.0}},
        {DQMetaGroupIDFolders, "Folders", "RedDot", {237, 30, 121, 1.0}},
        // Unknown codes are named like "other" but have no dot and are black.
        {9, "Other", "", {0, 0, 0, 1.0}},
        {-1, "Other", "", {0, 0, 0, 1.0}},
    };
    // The trace adds the category code to any failure, since the expectations below are shared by
    // all rows.
    for (const CategoryCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.groupID);
        const DQMetaGroup total(c.groupID);
        // An unknown code is kept as given: 9 still answers 9, though its name falls back to
        // "Other".
        EXPECT_EQ(total.groupID(), c.groupID);
        EXPECT_EQ(total.name(), QString::fromUtf8(c.name));
        EXPECT_EQ(total.dotImage(), QString::fromUtf8(c.dotImage));
        EXPECT_EQ(total.color(), c.color);
        EXPECT_EQ(DQMetaGroup::stringType(c.groupID), QString::fromUtf8(c.name));
        EXPECT_EQ(DQMetaGroup::imageForID(c.groupID), QString::fromUtf8(c.dotImage));
        EXPECT_EQ(DQMetaGroup::colorForID(c.groupID), c.color);
        EXPECT_EQ(total.count(), 0u);
        EXPECT_EQ(total.size(), 0u);
        EXPECT_EQ(total.filesCount(), 0u);
        // The icon starts empty even for categories that have a dot image; the two are separate
        // values.
        EXPECT_TRUE(total.icon().imageName.isEmpty());
        EXPECT_TRUE(total.icon().path.isEmpty());
    }
}

// The description is the numeric code as decimal text, not the category's name.
TEST(MetaGroupTest, descriptionIsTheCategoryCode)
{
    EXPECT_EQ(DQMetaGroup(DQMetaGroupIDPictures).description(), QStringLiteral("3"));
}

// The first round stays above zero: 2 - 1 = 1 item, 5 - 2 = 3 files and 4096 - 96 = 4000 for the
// size.
TEST(MetaGroupTest, countersStepAndNeverWrapBelowZero)
{
    DQMetaGroup total(DQMetaGroupIDMusic);
    total.incCount();
    total.incCount();
    total.incFilesCount(5);
    total.incSize(4096);
    total.decCount();
    total.decFilesCount(2);
    total.decSize(96);
    EXPECT_EQ(total.count(), 1u);
    EXPECT_EQ(total.filesCount(), 3u);
    EXPECT_EQ(total.size(), 4000u);

    // The second round starts from those results and takes away more than is left: 1 - 2, 3 - 7
    // and 4000 - 5000. Each total must stop at 0, where plain unsigned subtraction would wrap to a
    // huge number.
    total.decCount();
    total.decCount();
    total.decFilesCount(7);
    total.decSize(5000);
    EXPECT_EQ(total.count(), 0u);
    EXPECT_EQ(total.filesCount(), 0u);
    EXPECT_EQ(total.size(), 0u);
}

} // namespace
