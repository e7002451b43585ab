#pragma once

#include <QString>

class DQUserDefaults;

// The "RemovedPhotos" list: the paths of the photos moved into the photo library's trash. Those
// files stay on disk until the library is emptied, so the photo library reader leaves them out of
// the next scan; it drops a library's entries itself once that library has changed.
class DQRemovedPhotos
{
public:
    static inline const QString Key = QStringLiteral("RemovedPhotos");

    // Appends the path (a new list when there is none). Safe from any thread: two appends never
    // lose one another.
    static void append(DQUserDefaults &defaults, const QString &path);
};
