/*
 * Applies the pointing-hand cursor at construction and again whenever resetCursorRects() is
 * called.
 */
#include "shell/kit/URLTrackingButton.h"

URLTrackingButton::URLTrackingButton(QWidget *parent) : QPushButton(parent)
{
    resetCursorRects();
}

void URLTrackingButton::resetCursorRects()
{
    m_aCursor = QCursor(Qt::PointingHandCursor);
    setCursor(m_aCursor);
}
