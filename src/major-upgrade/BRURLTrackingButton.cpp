/*
 * Drops the raised button frame and lets only tabbing, not clicks, give focus.
 */
#include "major-upgrade/BRURLTrackingButton.h"

BRURLTrackingButton::BRURLTrackingButton(QWidget *parent) : URLTrackingButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::TabFocus);
}
