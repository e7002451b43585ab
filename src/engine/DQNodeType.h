#pragma once

// The node type of a scanned file or folder. The numbers are stored and compared as plain
// ints throughout the engine (a node's type, the category of a group), so the codes are
// fixed and must never be renumbered.
enum DQNodeType : int {
    DQNodeTypeUnknown = 0, // also: not classified yet
    DQNodeTypeOtherData = 1,
    DQNodeTypeDocument = 2,
    DQNodeTypePicture = 3,
    DQNodeTypeMusic = 4,
    DQNodeTypeMovie = 5,
    DQNodeTypeArchive = 6, // archives and disk images
    DQNodeTypePlainFolder = 7,
    DQNodeTypePackage = 8,
    DQNodeTypeApplication = 9,
    DQNodeTypeITunesLibrary = 10,
    DQNodeTypeCurrentITunesLibrary = 11,
    DQNodeTypeNewerITunesLibrary = 12, // the installed iTunes is newer than the version known to work
    DQNodeTypeIPhotoLibrary = 13,
    DQNodeTypeCurrentIPhotoLibrary = 14,
    DQNodeTypeNewerIPhotoLibrary = 15, // the application opening it is newer than the version known to work
    DQNodeTypePhotoBoothLibrary = 16,
    DQNodeTypeApertureLibrary = 17,
    DQNodeTypeDocumentPackage = 18,
    DQNodeTypeMoviePackage = 19,
};
