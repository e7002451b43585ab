/*
 * Picks the track path, which some records lack, as trackInfoAtPath's lookup field.
 */
#include "engine/DQiTunesLibrary.h"

DQiTunesLibrary::DQiTunesLibrary(const QString &libraryPath) : IndexedLibrary(libraryPath, DQMediaInfoRecord::TrackPath)
{}
