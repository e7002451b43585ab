#pragma once

// A colour as the engine hands it to the views: red, green and blue 0-255, alpha 0-1. The engine
// links no GUI module, so the view turns it into a QColor.
struct DQColor
{
    int red = 0;
    int green = 0;
    int blue = 0;
    double alpha = 1.0;

    friend bool operator==(const DQColor &, const DQColor &) = default;
};
