#pragma once

#include <QtGlobal>

class QWidget;

// Transparency of a view, set at once or faded the way the title-bar controls fade in and out.
//
// A widget's alpha is carried by an opacity effect that this class puts on it (so a widget faded
// here must not get a graphics effect of another kind). The value asked for is kept as given, also
// above 1: an alpha of 3 shows fully opaque, but a fade towards it reaches full opacity in a third
// of the time. Main thread only.
class DQViewAlpha
{
public:
    DQViewAlpha() = delete;

    // The fade length of the desktop's implicit view animations.
    static constexpr int kDefaultDurationMs = 250;

    // The alpha last asked for (the target of a running fade); 1 for a widget never given one.
    static qreal alphaValue(const QWidget *widget);
    // The opacity shown at this moment, 0 to 1.
    static qreal displayedAlphaValue(const QWidget *widget);
    // True while a fade of the widget runs.
    static bool isAnimating(const QWidget *widget);

    // Sets the alpha at once, ending a running fade.
    static void setAlphaValue(QWidget *widget, qreal alpha);
    // Fades from what is shown now to `alpha` with ease-in-ease-out timing.
    static void animateAlphaValue(QWidget *widget, qreal alpha, int durationMs = kDefaultDurationMs);
};
