#pragma once

// What one element of a file's display path stands for. The codes are compared as plain ints by
// auto-selection, so they never change.
enum DQPathComponentKind : int {
    DQPathComponentKindFolder = 0,      // a folder, or the file itself in a folder list
    DQPathComponentKindPhotoEvent = 1,  // an event of a photo library
    DQPathComponentKindMusicAlbum = 2,  // an album, or the media-type folder of a track that is not music
    DQPathComponentKindMusicArtist = 3, // an artist of a music library
    DQPathComponentKindTrack = 4,       // the track itself in a music-library list
};
