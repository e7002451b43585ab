#pragma once

#include "shell/kit/URLTrackingButton.h"

// The offer's text link (the store page): a flat button with the pointing hand over all of it.
class BRURLTrackingButton : public URLTrackingButton
{
    Q_OBJECT

public:
    explicit BRURLTrackingButton(QWidget *parent = nullptr);
};
