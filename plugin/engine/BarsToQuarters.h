#pragma once

#include "engine/BarBeatPosition.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Turns a host's bars and beats into quarters since its time zero. A bar's start in quarters depends on every
// metre before it, which no single position tells, so the metres are learnt as they are met:
// - while the transport follows on, a new metre starts at the bar the host reports it in, where the counted
//   position puts that bar;
// - after a start or a jump, a bar in a metre not met before is placed by the host's samples when the tempo
//   has never changed (the samples then count quarters exactly) and that puts the bar on a beat; otherwise
//   the metre is taken as holding since bar 0.
// Hosts' conventions (checked against each other, never taken on trust):
// - the vocabulary's: barBeat is the beat into the bar (jalv, JUCE's hosting);
// - Ardour 7: barBeat's whole part is the beat into the bar, its fraction the quarters since that beat
//   began, in 1920ths (so in 7/8 it runs from 0 to 0.5 through each eighth); no time:beat;
// - Qtractor: barBeat holds the beats before the bar and time:beat the whole beat into the bar from 1, once
//   a beat: only the whole beat is known.
class BarsToQuarters
{
public:
    struct Reading
    {
        double ppq = 0.0;
        double barStartPpq = 0.0;
        bool wholeBeatOnly = false; // the host tells the beat, not where in it the block starts
        double tick = 0.0;          // the host's rounding of the beat, in quarters
    };

    void reset() { metreCount = 0; }

    // `counted`: where the block starts by the reader's own count, when it follows on from the last one.
    // `fromSamples`: the quarters the host's samples give, when the tempo has never changed.
    std::optional<Reading> read(const BarBeatPosition& position, std::optional<double> counted,
                                std::optional<double> fromSamples);

private:
    struct Metre
    {
        std::int64_t fromBar;
        double fromPpq;
        double quartersPerBar;
    };

    const Metre& metreAt(std::int64_t bar) const;
    void startMetre(std::int64_t bar, double barStartPpq, double quartersPerBar);

    static constexpr std::size_t maximumMetres = 32;
    std::array<Metre, maximumMetres> metres{};
    std::size_t metreCount = 0;
};
