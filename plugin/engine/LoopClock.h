#pragma once

#include "engine/ClockChange.h"
#include "engine/HostPosition.h"
#include "engine/NotePlace.h"
#include "engine/Units.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

// Maps the loop, timed in bars, onto the host's audio blocks: the windows of loop time a block covers, where
// in the block a bar falls, and the bar-line restart requested through "resetLoop". Free, the loop runs on
// the clock's own count of samples; following the host (Sync), it takes its place from the host's bars.
//
// Between blocks the loop stands half a sample before the next block starts: a block takes the notes whose
// exact times round to its own samples. The clock counts the samples it has played (its own time line, on
// which the notes sounding are kept); a block the host plays again is taken back, cycles it missed are
// counted.
class LoopClock
{
public:
    using Continuity = HostPosition::Continuity;

    // How far, in seconds, the host's position may stray from where the last block ended before it counts as
    // a jump: far above what a tempo ramp moves it within a block, far below any relocation.
    static constexpr double jumpToleranceSeconds = 0.001;

    explicit LoopClock(std::map<std::string, std::atomic<float>*>& parameterValues);

    void initialise(double sampleRate);

    // Free: the loop runs on the clock's own count from the first playing block, and a jump leaves it
    // playing on. Following the host (Sync): the loop's position is the host's, in bars from its time zero
    // (or from the bar line a restart chose), and nothing plays before that zero.
    void setFollowsHost(bool shouldFollowHost);

    // Sets up the first windows of a playing block; blocks longer than the loop are covered by further
    // windows, one loop length at a time, each reached with nextWindows(). Says what the block's start did
    // to the loop's time, which the notes sounding follow.
    ClockChange startBlock(const HostPosition& position, Bars loopBars, int numSamples);

    // Free running, the block's loop restarts at each of these offsets (in order, `count` of them, read
    // through the block): from the offset on the loop plays as from its start, its passes counted from
    // there, the half sample before it already the new loop's (its last pass's end). Set before the block
    // starts; following the host, the loop keeps its place.
    void restartAt(const int* offsets, std::size_t count)
    {
        restarts = offsets;
        numRestarts = count;
    }
    bool nextWindows();

    // A loop start at or after this block position (exact, in samples; through a ramp, where the host is)
    // ends the windows there, so that a new pattern starts the loop: endsAtLoopStart() says so once the
    // windows are played, and startLoop() goes on with the new pattern's loop. Set before the block starts
    // and again after each new loop.
    void switchFrom(double blockPosition) { switchPosition = blockPosition; }
    bool endsAtLoopStart() const { return atLoopStart; }
    double getLoopStartPosition() const { return throughRamp(windowsOffset + windowsLength); }
    // The new loop plays from its start, its passes counted from there; following the host, its anchor
    // moves to that place in the host's bars, so its first step plays there.
    void startLoop(Bars newLoopBars);

    // True when a note starting at this bar, or at any bar from `from` to `to`, lies in the windows.
    bool coversBar(Bars bar) const { return coversBars(bar, bar); }
    bool coversBars(Bars from, Bars to) const;

    // The pass of the loop, counted from 0, in which the windows hold this bar (the bar must be covered).
    // Following the host, the loop's passes since its anchor (the host's zero, or the bar line a restart
    // chose), whatever led here; free running, since the first playing block or the last restart's bar line.
    std::int64_t passOf(Bars bar) const;

    // Where a note from `on` to `off` sounds, if its start lies in the windows; a note reaching past the
    // loop's end ends where the loop wraps.
    std::optional<NotePlace> placeNote(Bars on, Bars off) const;

    bool playsLoop() const { return loopLength > 0.0; }
    std::int64_t getBlockStart() const { return blockStart; } // on the clock's own time line
    int getBlockLength() const { return numSamples; }
    double getSampleRate() const { return sampleRate; }

    // Where the loop stands at the end of the block just played; nothing when nothing plays (no loop, or
    // before the host's time zero).
    std::optional<Bars> getPlayedBars() const;
    Samples getLoopPosition() const { return Samples{loopPosition}; }
    Samples getLoopLength() const { return Samples{loopLength}; }
    std::pair<double, double> getFirstWindow() const { return firstWindow; }
    std::pair<double, double> getSecondWindow() const { return secondWindow; }

private:
    // What a block changes of the loop's place, kept so that a block the host plays again can be taken back.
    struct BlockStart
    {
        double loopPosition = 0.0;
        std::int64_t pass = 0;
        double positionSamplesPerBar = 0.0;
        std::int64_t clockSample = 0;
        bool fromTheTop = false;
        bool restarted = false;
        double skippedSamples = 0.0; // missed by the host just before the block
    };

    void takeBackLastBlock();
    void stretchToTempo(double samplesPerBar);
    // Free running: how far, in loop samples, the host's position moved on beyond the loop's own count.
    double followHostsBars(const HostPosition& position);
    double toLoopSamples(Bars bar) const { return bar.in() * loopLength / loopBars; }
    std::optional<double> blockPositionOf(Bars bar) const;
    double throughRamp(double steadyPosition) const;
    void setUpWindows(double length);
    // Carries out the restarts due where the current windows begin, and says how far the windows may reach
    // before the next.
    void restartWhereDue();
    double samplesToNextRestart() const;
    // Samples from the block's start to the host's first bar line at or after it (less than half a sample
    // before it counts), if the block reaches it.
    std::optional<double> samplesToHostBarLine(const HostPosition& position) const;
    void realignToBarLine(const HostPosition& position);
    // The loop position and pass of a place on the host's time line, in bars from the anchor and then
    // `samplesOn` further.
    std::pair<double, std::int64_t> hostPlace(double barsFromAnchor, double samplesOn) const;
    // Wraps loopPosition into the loop, counting the passes it moves across.
    void wrapCountingPasses();
    bool placeOnHostTimeline(const HostPosition& position);
    void playNothing();
    // The loop's length at the block's tempo; false (and nothing plays) when it is too short to play.
    bool setLoopLength();

    double sampleRate = 0.0;
    int numSamples = 0;
    // Where the next window begins in the loop, in loop samples.
    double loopPosition = 0.0;
    std::int64_t pass = 0;  // the pass loopPosition lies in
    bool fromTheTop = true; // the next block starts the loop exactly at its first sample
    BlockStart lastBlockStart;
    Quarters lastBlockPpq; // the host's position at the last block's start
    int lastBlockSamples = 0;
    double positionSamplesPerBar = 0.0; // the tempo at which loopPosition was reached
    double blockSpeedChange = 0.0;      // through a ramp, as HostPosition::speedChange
    double loopBars = 0.0;
    double loopLength = 0.0;
    std::pair<double, double> firstWindow{-1.0, -1.0};
    std::pair<double, double> secondWindow{-1.0, -1.0};
    std::int64_t firstWindowPass = 0; // the second window's is the next

    double windowsOffset = 0.0; // block offset at which the current windows begin
    double windowsLength = 0.0;
    double samplesLeft = 0.0; // block samples from windowsOffset on

    bool followsHost = false;
    double anchorBars = 0.0; // the host's bars at which the followed loop starts
    Quarters expectedPpq;    // where the host should be at the next block, unless it jumps
    bool expectingPosition = false;

    bool playedThisBlock = false;
    ClockChange change; // what the current block's start did

    std::int64_t blockStart = 0;  // the current block's first sample on the clock's time line
    std::int64_t clockSample = 0; // where the next playing block starts

    double switchPosition = std::numeric_limits<double>::infinity(); // none waits
    bool atLoopStart = false;
    double barsPerMinute = 0.0; // the block's tempo

    const int* restarts = nullptr;
    std::size_t numRestarts = 0;
    std::size_t nextRestart = 0;

    std::atomic<float>* resetLoop;
};
