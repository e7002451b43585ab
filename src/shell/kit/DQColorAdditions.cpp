#include "shell/kit/DQColorAdditions.h"

QColor DQColorAdditions::getCGColorRef(const QColor &color)
{
    // QColor keeps its model and components, so a copy is the colour "in its own colour space".
    return color.isValid() ? QColor(color) : QColor(Qt::transparent);
}

QList<float> DQColorAdditions::components(const QColor &color)
{
    float a = 0, b = 0, c = 0, d = 0, alpha = 0;
    switch (color.spec()) {
    case QColor::Cmyk:
        color.getCmykF(&a, &b, &c, &d, &alpha);
        return {a, b, c, d, alpha};
    case QColor::Hsv:
        color.getHsvF(&a, &b, &c, &alpha);
        return {a, b, c, alpha};
    case QColor::Hsl:
        color.getHslF(&a, &b, &c, &alpha);
        return {a, b, c, alpha};
    case QColor::Invalid:
        return {};
    default:
        color.getRgbF(&a, &b, &c, &alpha);
        return {a, b, c, alpha};
    }
}
