#pragma once

#include <QString>
#include <QVariant>

// The label beside the minimum-size slider. A position on one of the round stops shows the stop
// ("470 KB" although the straight line through there would give 466,667 bytes), the far left
// "Locate All", anything else the size the scan would really use at that position. Positions are
// read in single precision, as the slider's setting stores them. One-way: the label never
// becomes a position again.
class DQSizeSliderTransformer
{
public:
    DQSizeSliderTransformer() = delete;

    // A value that is no number (or NaN) shows "Automatic".
    static QString transformedValue(const QVariant &value);
};
