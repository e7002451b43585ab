#pragma once

#include <QString>

// One file to preview: where it is and the name to show for it.
struct DQPreviewItem
{
    QString path;
    QString title;

    bool operator==(const DQPreviewItem &) const = default;
};
