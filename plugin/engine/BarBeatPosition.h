#pragma once

#include <cstdint>
#include <optional>

// A host's musical position in the LV2 time vocabulary's terms, as the host wrote it: what it leaves out is
// absent. Hosts differ in what they mean (see BarsToQuarters).
struct BarBeatPosition
{
    std::optional<std::int64_t> bar; // from 0
    std::optional<double> barBeat;   // beats into the bar, in beat units
    std::optional<double> beat;      // the running beat since time zero, in beat units
    std::optional<double> beatsPerBar;
    std::optional<int> beatUnit; // the note value of a beat: 4 a quarter, 8 an eighth
    // Ardour's: barBeat's whole part counts beats, its fraction quarters since the beat began (1920 ticks to
    // a quarter, whatever the metre).
    bool beatFractionInQuarters = false;
};
