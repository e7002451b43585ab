#pragma once

#include <QString>
#include <QtGlobal>

// The collector's small shared helpers: a button text of the "Buttons" table, and an analytics event
// with the four shared keys.
class DQCollectorTexts
{
public:
    static QString buttonText(const char *key);
    static void track(const char *category, const char *action, const QString &label = QString(), qint64 value = 1);
};
