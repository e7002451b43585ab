/*
 * Turns a slider position into its label by trying cases in a fixed order: no number, far left,
 * round stops, far right, and last the computed size. The stops' unit names are looked up in the
 * localized strings at each call, and nothing is kept between calls.
 */
#include "shell/preferences/DQSizeSliderTransformer.h"

#include "engine/DQSizeText.h"
#include "engine/services/DQPreferences.h"
#include "platform/DQLocalizedStrings.h"

#include <cmath>

namespace {

// The round stops, each matching strictly inside its window; their byte values are the ones
// DQPreferences::minScanSizeFromFloat() gives for the same windows.
struct Stop
{
    double low;
    double high;
    int figure;
    bool megabytes;
};

constexpr Stop kStops[] = {
    {0.0875, 0.1125, 100, false}, {0.1875, 0.2125, 200, false}, {0.2875, 0.3125, 470, false},
    {0.3875, 0.4125, 733, false}, {0.4875, 0.5125, 1, true},    {0.5875, 0.6125, 40, true},
    {0.6875, 0.7125, 80, true},   {0.7875, 0.8125, 120, true},  {0.8875, 0.9125, 160, true},
};

QString stopLabel(int figure, bool megabytes)
{
    const QString unit = DQLocalizedStrings::localizedString(megabytes ? QStringLiteral("StringValue_MegaByte")
                                                                       : QStringLiteral("StringValue_KiloByte"));
    return DQStringFormat::format(QString::number(figure) + QStringLiteral(" %@"), {unit});
}

} // namespace

QString DQSizeSliderTransformer::transformedValue(const QVariant &value)
{
    bool isNumber = false;
    // An invalid QVariant skips the conversion, so isNumber stays false and the label is the
    // automatic one, not that of position 0.
    const float stored = value.isValid() ? value.toFloat(&isNumber) : 0.0f;
    if (!isNumber || std::isnan(stored))
        return DQLocalizedStrings::localizedString(QStringLiteral("StringValue_Automatic"));

    const double position = stored;
    if (position < 0.0125)
        return DQLocalizedStrings::localizedString(QStringLiteral("StringValue_LocateAll"));
    // A position of 0.5 lies between 0.4875 and 0.5125 and gives figure 1 in megabytes; 0.55 lies
    // in no window and falls through to the computed size.
    for (const Stop &stop : kStops) {
        if (position > stop.low && position < stop.high)
            return stopLabel(stop.figure, stop.megabytes);
    }
    if (position > 0.9875)
        return stopLabel(200, true);
    return DQSizeText::stringWithSize(DQPreferences::minScanSizeFromFloat(position), false, 0);
}
