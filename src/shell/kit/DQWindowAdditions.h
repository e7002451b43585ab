#pragma once

class QWidget;

// Window helpers the windows share.
class DQWindowAdditions
{
public:
    // Moves `window`, keeping its size, so that its frame is centred on `other`'s frame. Odd
    // differences leave the extra pixel below and to the right (positions are whole pixels).
    static void centerRelativeToWindow(QWidget *window, const QWidget *other);
};
