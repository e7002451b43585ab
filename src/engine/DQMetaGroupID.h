#pragma once

// The category of a duplicate group. The codes are stored and compared as plain ints (a group's
// category, the totals of the result store), so they never change.
enum DQMetaGroupID : int {
    DQMetaGroupIDAllFiles = 0, // the total over every category; never the category of a group
    DQMetaGroupIDOther = 1,
    DQMetaGroupIDDocuments = 2,
    DQMetaGroupIDPictures = 3,
    DQMetaGroupIDMusic = 4,
    DQMetaGroupIDMovies = 5,
    DQMetaGroupIDArchives = 6,
    DQMetaGroupIDFolders = 7,
};
