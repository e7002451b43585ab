#pragma once

#include <QColor>
#include <QList>

// Colour helpers for views that hand colours to layer-style painting.
class DQColorAdditions
{
public:
    // A new colour in the same colour model with the same components, for code that keeps a
    // colour of its own apart from the one it was given. Nothing to release: it is a value.
    static QColor getCGColorRef(const QColor &color);

    // The colour's components in its own model, alpha last (grey has none here: Qt has no grey
    // model, so a grey stays an RGB colour with equal components).
    static QList<float> components(const QColor &color);
};
