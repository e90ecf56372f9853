#pragma once

#include "engine/Units.h"

// Where the host stands at a block's start, as the transport reader makes it out.
struct HostPosition
{
    // How a block meets the one played before it, as the host's sample count tells.
    enum class Continuity
    {
        unknown,    // the first playing block, or a host that counts no samples
        continues,  // it starts where the last one ended
        jumped,     // a relocation, a cycle jump or a scrub
        replayed,   // the host plays the last block again (Ardour does at a count-in's end)
        skipped,    // it starts a little after the last one ended: the host missed cycles
        countInEnds // the first playing block ends a count-in (Ardour marks the count-in's last block
                    // playing)
    };

    double bpm = 0.0;
    Quarters ppqPosition;
    Quarters ppqPositionOfLastBarStart;
    int timeSigNumerator = 4; // the host's metre, which places its bar lines
    int timeSigDenominator = 4;
    Continuity continuity = Continuity::unknown;
    Samples skippedSamples; // with Continuity::skipped
    // Through a tempo ramp: the host's speed at the block's end less that at its start, as a fraction of the
    // mean speed `bpm` gives.
    double speedChange = 0.0;
};
