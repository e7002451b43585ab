#pragma once

// Why a file in the results cannot be removed: the kind of explanation its information button
// shows. Kept as a plain int by the popover, so the numbers are fixed.
enum DQAlertPopoverType : int {
    DQAlertPopoverTypeAperture = 0,         // inside a photo-editing (Aperture) library
    DQAlertPopoverTypeIPhotoNotCurrent = 1, // inside a photo library that is not the current one
    DQAlertPopoverTypeTopIPhotoVersion = 2, // inside a photo library newer than the newest tested
    DQAlertPopoverTypeITunesNotCurrent = 3, // inside a music library that is not the current one
    DQAlertPopoverTypeTopITunesVersion = 4, // inside a music library newer than the newest tested
    DQAlertPopoverTypePermissions = 5,      // anywhere else, or a current library: protected
    DQAlertPopoverTypePhotoBooth = 6,       // inside a Photo Booth library
    DQAlertPopoverTypeRemovedOutside = 7,   // removed by another program since the scan
};
