#pragma once

#include "engine/DQPathComponent.h"

// Told which element of a file row's path was double-clicked or right-clicked, before the reveal
// command or the context menu that the click goes on to (the results browser). Held without
// ownership by the path control.
class DQPathControlMouseActionDelegate
{
public:
    virtual ~DQPathControlMouseActionDelegate() = default;
    virtual void didPathComponentClicked(const DQPathComponent &component) = 0;
};
