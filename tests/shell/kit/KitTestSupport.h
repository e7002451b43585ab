#pragma once

#include "platform/ui/DQImageTestSupport.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace kittest {

using dqimagetest::sample;
using dqimagetest::transparentImage;

// The widget rendered into an image at `ratio` (1 or 2), as it would show on such a screen.
QImage render(QWidget *widget, qreal ratio);

// Saves the widget on its window background, as a person would see it, to /tmp/kit-<name>.png
// (kit-<name>@2x.png for a 2x screen) when DUPLIQA_KIT_SNAPSHOTS is set, for looking at by eye.
// Answers render(widget, ratio).
QImage snapshot(QWidget *widget, const QString &name, qreal ratio = 1);

bool nearColour(const QColor &a, const QColor &b, int tolerance = 6);

} // namespace kittest
