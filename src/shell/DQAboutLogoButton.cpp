/*
 * Makes a push button flat and gives it its own cursor.
 */
#include "shell/DQAboutLogoButton.h"

DQAboutLogoButton::DQAboutLogoButton(QWidget *parent) : QPushButton(parent)
{
    setCursor(m_cursor);
    setFlat(true);
}
