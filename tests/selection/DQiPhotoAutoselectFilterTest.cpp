/*
 * Checks which photos the filter proposes to remove when several share a name and an event, and in
 * what order it lists them. The first test turns each table row into picture files with metadata
 * records, runs the filter over them and translates the answers back into row positions. The
 * second leaves the records out and checks only how groupsFilter applies a picking function to
 * each group and shrinks the groups it was given.
 */
#include "selection/DQiPhotoAutoselectFilter.h"

#include "engine/DQMediaInfoRecord.h"
#include "selection/DQSelectionTestSupport.h"

#include <gtest/gtest.h>

using namespace dqselectiontest;

namespace {

struct Photo
{
    const char *path;
    const char *eventName; // null: the record has no event name
    qint64 time;
};

struct PhotoCase
{
    const char *name;
    std::vector<Photo> photos;
    // Indexes into photos, in the order the filter answers. In the last case 2 comes before 0: the
    // copy-named file goes first whatever its date, then the older of the two that are left.
    std::vector<size_t> picked;
};

TEST(DQiPhotoAutoselectFilterTest, keepsOneCopyPerNameAndEventPreferringTheNewest)
{
    const char *unknown = "Unknown"; // the reader's name for photos outside every event
    const PhotoCase cases[] = {
        {"same event and name: the older goes", {{"/p/a/IMG.jpg", "e", 5}, {"/p/b/IMG.jpg", "e", 9}}, {0}},
        {"same times: the second goes", {{"/p/a/IMG.jpg", "e", 5}, {"/p/b/IMG.jpg", "e", 5}}, {1}},
        {"times 5, 9, 9: one copy at 9 stays",
         {{"/p/a/IMG.jpg", "e", 5}, {"/p/b/IMG.jpg", "e", 9}, {"/p/c/IMG.jpg", "e", 9}},
         {0, 2}},
        {"different events: nothing", {{"/p/a/IMG.jpg", "e", 5}, {"/p/b/IMG.jpg", "f", 9}}, {}},
        {"the placeholder event counts as one event",
         {{"/p/a/IMG.jpg", unknown, 5}, {"/p/b/IMG.jpg", unknown, 9}},
         {0}},
        {"a copy-named file goes", {{"/p/a/IMG_1.jpg", "e", 9}, {"/p/a/IMG_1 copy.jpg", "e", 5}}, {1}},
        {"no event name: nothing", {{"/p/a/IMG.jpg", nullptr, 5}, {"/p/b/IMG.jpg", nullptr, 9}}, {}},
        {"different names without copy marks: nothing", {{"/p/a/one.jpg", "e", 5}, {"/p/a/two.jpg", "e", 9}}, {}},
        {"copy names first, then dates among the rest",
         {{"/p/a/IMG.jpg", "e", 5}, {"/p/b/IMG.jpg", "e", 9}, {"/p/a/IMG copy.jpg", "e", 1}},
         {2, 0}},
    };
    for (const PhotoCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecords records;
        Items items;
        for (const Photo &photo : c.photos) {
            auto file = makeFile(QString::fromUtf8(photo.path), DQNodeTypePicture);
            file->setStatMTime(photo.time);
            // Each record has the same event ID, so the case with events "e" and "f" can only be
            // told apart by the event name.
            QVariantMap record{{DQMediaInfoRecord::EventID, QStringLiteral("1")}};
            if (photo.eventName)
                record.insert(DQMediaInfoRecord::EventName, QString::fromUtf8(photo.eventName));
            records.set(*file, record);
            items.push_back(file);
        }
        std::vector<size_t> picked;
        // Turns each answer into its position in the input. An item that was not in the input
        // would give items.size(), an index no case expects.
        for (const auto &item : DQiPhotoAutoselectFilter(items).getItemsToFilter())
            picked.push_back(size_t(std::find(items.begin(), items.end(), item) - items.begin()));
        EXPECT_EQ(picked, c.picked);
    }
}

TEST(DQiPhotoAutoselectFilterTest, groupsFilterTakesTheAnswersOutOfTheirGroups)
{
    const auto a = makeFile(QStringLiteral("/p/a.jpg"));
    const auto b = makeFile(QStringLiteral("/p/b.jpg"));
    const auto c = makeFile(QStringLiteral("/p/c.jpg"));
    // The picker takes the last item of a group with more than one: {a, b} gives up b, while {c}
    // gives nothing and stays whole. The groups are changed in place, which is why they are
    // checked again afterwards.
    DQiPhotoAutoselectFilter::Groups groups{{a, b}, {c}};
    const Items picked = DQiPhotoAutoselectFilter::groupsFilter(
        groups, [](const Items &group) { return group.size() > 1 ? Items{group.back()} : Items{}; });
    EXPECT_EQ(picked, (Items{b}));
    EXPECT_EQ(groups, (DQiPhotoAutoselectFilter::Groups{{a}, {c}}));
}

} // namespace
