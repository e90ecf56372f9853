#pragma once

#include "engine/Units.h"

// Where a note found in a block's windows sounds: its exact start from the block's first sample, and how long
// it lasts, both at the block's tempo.
struct NotePlace
{
    Samples inBlock;
    Samples length;
};
