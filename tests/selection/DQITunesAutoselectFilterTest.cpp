/*
 * Runs the filter that picks the weaker copies of a track, over files whose metadata is made up
 * from short strings. A helper builds files and records together and turns the picked files back
 * into positions, so a case can state its result as plain indexes. The cases fix which value is
 * compared before which, and how missing values and full ties are settled.
 */
#include "selection/DQITunesAutoselectFilter.h"

#include "engine/DQMediaInfoRecord.h"
#include "selection/DQSelectionTestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace dqselectiontest;

namespace {

// Tracks with made-up records (see parseRecord).
class Tracks
{
public:
    explicit Tracks(const std::vector<const char *> &records)
    {
        int index = 0;
        for (const char *text : records) {
            auto file = makeFile(QStringLiteral("/Music/iTunes/t%1.mp3").arg(index++), DQNodeTypeMusic);
            m_records.set(*file, parseRecord(text));
            m_items.push_back(file);
        }
    }

    Items &items() { return m_items; }
    const std::shared_ptr<DQFile> &at(size_t index) { return m_items.at(index); }

    // Keeps the order of the picked items. An item that is not in the list gives the list's size
    // as its index, so it fails the comparison.
    std::vector<size_t> indexesOf(const Items &picked) const
    {
        std::vector<size_t> indexes;
        for (const auto &item : picked)
            indexes.push_back(size_t(std::find(m_items.begin(), m_items.end(), item) - m_items.begin()));
        return indexes;
    }

    FakeRecords m_records;

private:
    Items m_items;
};

struct FilterCase
{
    const char *name;
    std::vector<const char *> records;
    std::vector<size_t> picked;
};

TEST(DQITunesAutoselectFilterTest, keepsTheBestRatedTaggedAndMostPlayedCopy)
{
    // The first value that separates the copies settles the case, even if several share the best
    // one: ratings 80, 80 and 60 pick index 2 alone. A tie in all values still gives up one copy,
    // index 1 of two.
    const FilterCase cases[] = {
        {"ratings 80 and 60", {"Rating=80;AlbumName=a;ArtistName=b", "Rating=60;AlbumName=a;ArtistName=b"}, {1}},
        {"ratings 80, 80 and 60: both 80 stay",
         {"Rating=80;AlbumName=a;ArtistName=b", "Rating=80;AlbumName=a;ArtistName=b",
          "Rating=60;AlbumName=a;ArtistName=b"},
         {2}},
        {"an unrated copy goes", {"AlbumName=a;ArtistName=b", "Rating=20;AlbumName=a;ArtistName=b"}, {0}},
        {"equal ratings: the copy without an artist goes",
         {"Rating=80;AlbumName=a;ArtistName=b", "Rating=80;AlbumName=a"},
         {1}},
        {"movies without names: play count decides", {"PlayCount=3", "PlayCount=5"}, {0}},
        {"all equal: the second copy goes", {"PlayCount=3;NumberOfTags=9", "PlayCount=3;NumberOfTags=9"}, {1}},
        {"play date decides after play count",
         {"PlayCount=3;PlayDate=200;AlbumName=a;ArtistName=b", "PlayCount=3;PlayDate=100;AlbumName=a;ArtistName=b"},
         {1}},
        {"number of tags decides last", {"NumberOfTags=12", "NumberOfTags=14", "NumberOfTags=14"}, {0}},
        {"a value that is no number counts as missing", {"Rating=high", "Rating=1"}, {0}},
        {"a single copy stays", {"Rating=1"}, {}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tracks tracks(c.records);
        EXPECT_EQ(tracks.indexesOf(DQITunesAutoselectFilter(tracks.items()).getItemsToSelect()), c.picked);
    }
}

TEST(DQITunesAutoselectFilterTest, lowerValuesComeHighestFirstWithMissingOnesLast)
{
    Tracks tracks({"Rating=60", "", "Rating=80", "Rating=70"});
    const Items lower = DQITunesAutoselectFilter::lessRatedItemsFilter(tracks.items(), DQMediaInfoRecord::Rating);
    // The best rating, 80 at index 2, is left out. Then come 70 and 60, and the unrated track
    // closes the list.
    EXPECT_EQ(tracks.indexesOf(lower), (std::vector<size_t>{3, 0, 1}));

    Tracks unrated({"", ""});
    EXPECT_TRUE(DQITunesAutoselectFilter::lessRatedItemsFilter(unrated.items(), DQMediaInfoRecord::Rating).empty());
}

TEST(DQITunesAutoselectFilterTest, datesOfOlderLibrariesCompareByTheirSeconds)
{
    Tracks tracks({"", ""});
    // Here the play date is a QDateTime, not a value parsed from text; 500 seconds is earlier than
    // 900, so index 0 goes.
    tracks.m_records.set(*tracks.at(0), {{DQMediaInfoRecord::PlayDate, QDateTime::fromSecsSinceEpoch(500, Qt::UTC)}});
    tracks.m_records.set(*tracks.at(1), {{DQMediaInfoRecord::PlayDate, QDateTime::fromSecsSinceEpoch(900, Qt::UTC)}});
    EXPECT_EQ(tracks.indexesOf(DQITunesAutoselectFilter(tracks.items()).getItemsToSelect()), (std::vector<size_t>{0}));
}

} // namespace
