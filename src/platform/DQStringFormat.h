#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The printf-like formatter behind every localized and logged text.
//
// It fills the directives of the format in one pass, left to right, so an argument that
// itself holds "%" or "%1" is copied verbatim and never re-read as a directive.
// Understood: %@ (any value as text), %d %i (signed), %u (unsigned), %x %X (hex),
// %f (fixed point), %s (text), %% (a percent sign); flags "-" and "0", a width, a precision,
// the length modifiers h hh l ll q z (accepted and ignored: values are 64-bit wide here),
// and positional arguments ("%2$@"). A directive without an argument stays as it is written.
class DQStringFormat
{
public:
    static QString format(const QString &format, const QVariantList &arguments);
};
