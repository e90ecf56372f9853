#pragma once

#include "engine/Units.h"

// What the start of a block did to the loop's time, which the notes sounding follow: a new tempo stretches
// what is left of them, the host's position running on beyond the loop's count ends them as much sooner,
// and a jump ends them at the block's start.
struct ClockChange
{
    double tempoStretch = 1.0;
    Samples movedOn;
    bool jumped = false;
};
