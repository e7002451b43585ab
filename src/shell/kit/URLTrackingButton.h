#pragma once

#include <QCursor>
#include <QPushButton>

// A link-like button: the pointing hand shows anywhere over it.
class URLTrackingButton : public QPushButton
{
    Q_OBJECT

public:
    explicit URLTrackingButton(QWidget *parent = nullptr);

    QCursor aCursor() const { return m_aCursor; }
    // Puts the pointing hand over the whole button again (after someone changed the cursor).
    void resetCursorRects();

private:
    QCursor m_aCursor;
};
