#pragma once

#include "engine/BarBeatPosition.h"
#include "engine/BarsToQuarters.h"
#include "engine/MidiController.h"
#include "engine/TempoRampFollower.h"

#include <cstdint>
#include <optional>

// Reads the host's transport once a block, the way the host means it:
// - LV2 hosts announce the transport only when it changes; between announcements the last one carries on;
// - the host's sample count tells whether a block follows on from the last one, plays it again (Ardour does
//   at a count-in's end), comes after cycles the plug-in never saw, or jumps;
// - a host that counts only samples has its quarters derived from them;
// - some hosts round their musical position to a tick (Ardour: 1/1920 quarter). A position on that grid is
//   read as rounded: while the transport follows on, the position counted on from the last block is kept
//   unless the host's lies more than a tick away (a tempo change inside the last block), and a fresh start
//   takes the position the host's samples give at its tempo when that lies within a tick. A tempo change
//   inside a block is placed on the beat of that block where the host's position puts it;
// - through a tempo ramp Ardour reports the tempo the ramp starts from: its positions, followed over about a
//   second, give its speed (TempoRampFollower);
// - an LV2 host tells bars and beats, not quarters: BarsToQuarters reads them, and a host that tells only
//   whole beats (Qtractor) is counted on from its samples while it follows on;
// - Ardour counts in with its transport stopped and its position moving on (told or not), and marks the
//   count-in's last block as playing: a first playing block that starts where a moving stopped position would
//   stand ends the count-in.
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
    bool read(const Report* report, int numSamples, MidiController::playPositionInformation& position);

private:
    using Continuity = MidiController::Continuity;

    void readBarsAndBeats(Report& report, bool followsOn);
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
    TempoRampFollower ramp;
    std::optional<TempoRampFollower::Estimate> ramping; // at the last block's start
    std::optional<double> firstBpm;
    bool tempoEverChanged = false;
    bool tempoChangedLastBlock = false;
    double tempoSlope = 0.0; // BPM per sample while the host ramps its tempo
};
