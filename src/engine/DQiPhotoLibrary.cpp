/*
 * Picks the photo path as the field libraryEventForPath matches records on.
 */
#include "engine/DQiPhotoLibrary.h"

DQiPhotoLibrary::DQiPhotoLibrary(const QString &libraryPath) : IndexedLibrary(libraryPath, DQMediaInfoRecord::PhotoPath)
{}
