#pragma once

#include "engine/BarBeatPosition.h"
#include "engine/BarsToQuarters.h"
#include "engine/BeatRampFinder.h"
#include "engine/HostPosition.h"
#include "engine/TempoRampFollower.h"

#include <cstdint>
#include <optional>

// Reads the host's transport once a block, the way the host means it, its fields checked against each other
// and against the sample count:
// - the sample count tells whether a block follows on from the last one, plays it again, comes after cycles
//   the plug-in never saw (only when the musical position moved on as far), or jumps; a host that counts only
//   samples has its quarters derived from them;
// - a position on a host's rounding grid is read as rounded: while the transport follows on, the position
//   counted on from the last block is kept unless the host's lies more than a tick away (a tempo change
//   inside the last block, placed on the beat of that block where the host's position puts it, or a ramp); at
//   a fresh start a position within half a sample of the sample count is exact (the sample was rounded), one
//   within a tick was rounded and the sample count's is taken; at a steady tempo the rounded positions,
//   taken together, place the host to a fraction of a tick (BeatRampFinder);
// - a ramp the host's tempo does not tell is followed from its positions: as Ardour's ramps run
//   (BeatRampFinder), or failing that as any smooth ramp (TempoRampFollower); a note inside a block is placed
//   where the ramp's speed through the block puts it.
// The hosts met so far:
// - Ardour 7, VST3: exact samples, quarters rounded to 1/1920; through a ramp, the ramp's starting tempo. It
//   counts in with its transport stopped and its position moving on (told or not), marks the count-in's last
//   block as playing and then plays that block again: a first playing block that starts where a moving
//   stopped position would stand ends the count-in;
// - Ardour 7, LV2: told on changes and whenever its forecast (the last block's whole beat, its ticks
//   dropped, moved on at the tempo reported) falls in another hundredth of a beat than the position: every
//   block that moves a two-hundredth of a beat or more (and in an x/8 metre), at shorter periods only the
//   first block of each beat, so through a ramp at 64-sample periods nothing tells of it before its second
//   beat; in bars and beats whose fraction is in quarters (BarsToQuarters), a position also written inside a
//   block where a tempo or metre changes (not the block's), no running beat; otherwise as its VST3;
// - Qtractor 0.9, LV2: told once a beat, up to a block late, the whole beat into the bar (from 1) as
// time:beat
//   and the beats before the bar as time:barBeat, the sample exact (through a float) and a loop's wrap not
//   split: only the sample count places a block inside a beat, and while it follows on it is counted on;
// - jalv, LV2: JACK's bars and beats as the vocabulary defines them, told on changes;
// - JUCE's VST3 client: a pre-roll's negative sample positions reported as zero.
class TransportReader
{
public:
    // What the host tells in one block; what it leaves out is absent.
    struct Report
    {
        bool playing = false;
        std::optional<double> bpm;
        std::optional<std::int64_t> timeInSamples;
        std::optional<double> ppqPosition;
        std::optional<double> ppqPositionOfLastBarStart;
        std::optional<int> timeSigNumerator;
        std::optional<int> timeSigDenominator;
        // An LV2 host's bars and beats, read into quarters when no quarter position is given.
        std::optional<BarBeatPosition> barBeat;
    };

    // The finest musical step a rounding host gives, in quarters (Ardour: 1920 ticks to a beat of its metre).
    static constexpr double tick = 1.0 / 1920.0;

    // The longest stretch of missed cycles that a block may follow, in seconds; a longer gap is a jump.
    static constexpr double missedCyclesLimitSeconds = 0.25;

    void prepare(double sampleRate);

    // One block: `report` is null when the host told nothing. Fills `position` and returns whether the
    // transport plays.
    bool read(const Report* report, int numSamples, HostPosition& position);

private:
    using Continuity = HostPosition::Continuity;

    void readBarsAndBeats(Report& report, bool followsOn);
    // How far, in quarters, the truth may lie from the position this block was placed at.
    double uncertaintyOf(const Report& report, std::int64_t sample) const;
    Continuity continuityOf(const Report& report, double countedPpq) const;
    double positionOf(const Report& report, Continuity continuity, double countedPpq,
                      double lastQuartersPerSample) const;
    std::optional<double> tempoChangedOnABeat(double hostPpq, double lastQuartersPerSample) const;
    double quartersPerSample() const { return bpm / 60.0 / sampleRate; }

    double sampleRate = 0.0;
    bool announced = false;
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0; // at the last block's start
    double barStartPpq = 0.0;
    int numerator = 4;
    int denominator = 4;
    std::optional<std::int64_t> timeInSamples; // at the last block's start
    int lastBlockSamples = 0;
    double roundingTick = tick;
    BarsToQuarters barsToQuarters;
    BeatRampFinder beatRamp;
    TempoRampFollower ramp;
    std::optional<TempoRampFollower::Estimate> ramping; // at the last block's start
    std::optional<double> firstBpm;
    bool tempoEverChanged = false;
    bool tempoChangedLastBlock = false;
    double tempoSlope = 0.0; // BPM per sample while the host ramps its tempo
};
