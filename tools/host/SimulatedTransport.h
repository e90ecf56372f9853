#pragma once

#include "engine/BarBeatSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// A host transport: a tempo map (a tempo, then tempo changes at quarter positions), a metre (four-four unless
// set), and the ways real hosts tell it. The caller advances it after every block; it moves only while
// playing.
class SimulatedTransport : public juce::AudioPlayHead, public BarBeatSource
{
public:
    double bpm = 120.0;                                  // until the first tempo change
    std::vector<std::pair<double, double>> tempoChanges; // {quarter position, new tempo}, in order
    double sampleRate = 48000.0;
    bool playing = true;
    double startPpq = 0.0; // host position when the first block starts
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    juce::int64 samplePosition = 0; // samples the host's position has moved since the first block

    // As LV2 hosts do: the position is told only in the first block and when playing starts or stops, the
    // position jumps or the tempo changes, and (like jalv) perhaps without quarters, in samples only.
    bool announcesOnlyChanges = false;
    // As Ardour 7 tells an LV2: also when its forecast of the position falls in another hundredth of a beat
    // than the position. Its forecast is the last block's whole beat (it drops the ticks) moved on at the
    // tempo it reports, so it tells every block that moves a two-hundredth of a beat or more, and at shorter
    // periods only the first block of each beat.
    bool announcesMissedForecasts = false;
    bool countsQuarters = true;

    // As LV2 hosts write it: bars and beats in the metre, no quarters (Ardour, jalv), the metre changing at
    // these bars ({bar from 0, numerator, denominator}, in order). Qtractor's way: barBeat holds the beats
    // before the bar and time:beat the whole beat into the bar from 1.
    bool writesBarsAndBeats = false;
    bool writesArdoursBeatFraction = false; // barBeat's fraction in quarters, whatever the metre
    bool writesQtractorsBeats = false;
    // Qtractor's way of telling: only in the first block that starts at or after a beat of the metre begins,
    // when playing starts or stops, and after a jump; and a loop range's end not split off its block (the
    // block plays on past it, the next starts as far past the range's start).
    bool announcesOncePerBeat = false;
    bool splitsLoops = true;
    std::vector<std::array<int, 3>> metreChanges;

    // As Ardour does: the musical position rounded to this many quarters (0: exact).
    double ppqTick = 0.0;

    // As JUCE's VST3 client passes it on: a pre-roll's negative sample position as zero.
    bool clampsSamplesAtZero = false;

    // Ardour at a count-in's end: the block that starts at this sample position is played twice.
    std::optional<juce::int64> replaysBlockAt;

    // Cycles the plug-in never sees (an xrun): after the block that ends at `first`, the position moves on
    // by `second` samples.
    std::optional<std::pair<juce::int64, juce::int64>> missesCycles;

    // Ardour's count-in: playing starts this many samples before `startPpq` with the transport reported as
    // stopped, its position moving on, and the count-in's last block reported as playing.
    juce::int64 countInSamples = 0;

    // A locate while playing: after the block that ends at `first` (samples the position has moved), the
    // position is `second` quarters.
    std::optional<std::pair<juce::int64, double>> locatesAt;

    // The length of the block about to be played, which the count-in's last block needs (set by the runner).
    int nextBlockSize = 0;

    // A loop range, in quarters: on reaching its end the position goes back to its start. Blocks are split
    // at its end, as hosts split their cycles (see samplesUntilSplit).
    std::optional<std::pair<double, double>> loopRange;

    // A tempo ramp, as Ardour's: from the tempo then in force at quarter `from` to `toTempo` at quarter `to`,
    // the tempo rising evenly with the quarters, then `toTempo`. Reported as its starting tempo throughout,
    // as Ardour reports it.
    struct Ramp
    {
        double from, to, toTempo;
    };
    std::optional<Ramp> ramp;

    double tempoAt(double ppq) const
    {
        double tempo = bpm;
        for (const auto& [at, newTempo] : tempoChanges)
            if (ppq >= at)
                tempo = newTempo;
        if (ramp && ppq >= ramp->to)
            return ramp->toTempo;
        return tempo;
    }

    // The host's sample at a quarter position, from its time zero.
    double samplesAt(double ppq) const
    {
        if (ramp && ppq > ramp->from)
        {
            const double start = stepSamplesAt(ramp->from), fromTempo = tempoAt(ramp->from);
            const double slope = (ramp->toTempo - fromTempo) / (ramp->to - ramp->from); // BPM per quarter
            const double q = std::min(ppq, ramp->to) - ramp->from;
            const double inRamp = 60.0 * sampleRate / slope * std::log((fromTempo + slope * q) / fromTempo);
            return start + inRamp + std::max(ppq - ramp->to, 0.0) * samplesPerQuarter(ramp->toTempo);
        }
        return stepSamplesAt(ppq);
    }

    double ppqAt(double samples) const
    {
        if (ramp && samples > stepSamplesAt(ramp->from))
        {
            const double start = stepSamplesAt(ramp->from), fromTempo = tempoAt(ramp->from);
            const double slope = (ramp->toTempo - fromTempo) / (ramp->to - ramp->from);
            const double rampEnd = samplesAt(ramp->to);
            if (samples >= rampEnd)
                return ramp->to + (samples - rampEnd) / samplesPerQuarter(ramp->toTempo);
            return ramp->from +
                   fromTempo / slope * (std::exp((samples - start) * slope / (60.0 * sampleRate)) - 1.0);
        }
        return stepPpqAt(samples);
    }

private:
    double stepSamplesAt(double ppq) const
    {
        double samples = 0.0, from = 0.0, tempo = tempoAt(0.0);
        for (const auto& [at, newTempo] : tempoChanges)
        {
            if (at <= 0.0 || at >= ppq)
                continue;
            samples += (at - from) * samplesPerQuarter(tempo);
            from = at;
            tempo = newTempo;
        }
        return samples + (ppq - from) * samplesPerQuarter(ppq < 0.0 ? bpm : tempo);
    }

    double stepPpqAt(double samples) const
    {
        double from = 0.0, fromSamples = 0.0, tempo = tempoAt(0.0);
        for (const auto& [at, newTempo] : tempoChanges)
        {
            if (at <= 0.0)
                continue;
            const double atSamples = fromSamples + (at - from) * samplesPerQuarter(tempo);
            if (atSamples > samples)
                break;
            from = at;
            fromSamples = atSamples;
            tempo = newTempo;
        }
        return from + (samples - fromSamples) / samplesPerQuarter(samples < 0.0 ? bpm : tempo);
    }

public:
    double hostSamples() const
    {
        return samplesAt(startPpq) + static_cast<double>(samplePosition - countInSamples);
    }

    // Playing as the plug-in is told: a count-in reads as stopped until its last block.
    bool reportsPlaying() const { return playing && samplePosition + nextBlockSize >= countInSamples; }
    juce::int64 hostSample() const { return std::llround(hostSamples()); }
    double ppqPosition() const { return ppqAt(hostSamples()); }

    // Samples to where the host splits its cycle: a count-in's end, a loop range's end; or to nowhere.
    juce::int64 samplesUntilSplit() const
    {
        if (!playing)
            return std::numeric_limits<juce::int64>::max();
        if (samplePosition < countInSamples)
            return countInSamples - samplePosition;
        if (loopRange && splitsLoops)
            return std::llround(samplesAt(loopRange->second)) - hostSample();
        return std::numeric_limits<juce::int64>::max();
    }
    juce::Optional<PositionInfo> getPosition() const override
    {
        const double ppq = ppqPosition();
        const double tempo = tempoAt(ppq);

        const double wholeBeat = std::floor(ppqTick > 0.0 ? std::round(ppq / ppqTick) * ppqTick : ppq);
        const bool forecastMissed = announcesMissedForecasts && reportsPlaying() &&
                                    std::rint(100.0 * wholeBeat) != std::rint(100.0 * forecastPpq);
        forecastPpq = wholeBeat + (reportsPlaying() ? nextBlockSize * tempo / 60.0 / sampleRate : 0.0);
        if (announcesOnlyChanges && announced && reportsPlaying() == announcedPlaying &&
            tempo == announcedTempo && hostSample() == expectedSample && !forecastMissed)
            return {};
        if (announcesOncePerBeat && announced && reportsPlaying() == announcedPlaying &&
            hostSample() == expectedSample && beatIndexAt(ppq) == announcedBeat)
            return {};
        announcedBeat = beatIndexAt(ppq);
        announced = true;
        announcedPlaying = reportsPlaying();
        announcedTempo = tempo;

        PositionInfo info;
        info.setBpm(tempo);
        info.setIsPlaying(reportsPlaying());
        const auto samples = clampsSamplesAtZero ? std::max<juce::int64>(hostSample(), 0) : hostSample();
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(static_cast<double>(samples) / sampleRate);
        info.setTimeSignature(TimeSignature{timeSigNumerator, timeSigDenominator});
        if (!countsQuarters)
            return info;

        const auto bars = barsAt(ppq);
        info.setTimeSignature(TimeSignature{bars.numerator, bars.denominator});
        if (writesBarsAndBeats)
        {
            lastBarBeat = barBeatAt(ppq);
            return info;
        }

        const double quartersPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
        info.setPpqPosition(ppqTick > 0.0 ? std::round(ppq / ppqTick) * ppqTick : ppq);
        info.setPpqPositionOfLastBarStart(std::floor(ppq / quartersPerBar) * quartersPerBar);
        info.setBarCount(static_cast<juce::int64>(std::floor(ppq / quartersPerBar)));
        return info;
    }

    std::optional<BarBeatPosition> barBeatPosition() const override
    {
        return std::exchange(lastBarBeat, std::nullopt);
    }

    // Where a quarter position falls in the metres: its bar (from 0), the quarters at that bar's start and
    // the metre there.
    struct Bars
    {
        std::int64_t bar;
        double barStart;
        int numerator;
        int denominator;
    };
    Bars barsAt(double ppq) const
    {
        Bars bars{0, 0.0, timeSigNumerator, timeSigDenominator};
        const auto quartersPerBar = [&] { return bars.numerator * 4.0 / bars.denominator; };
        for (const auto& [bar, numerator, denominator] : metreChanges)
        {
            const double start = bars.barStart + static_cast<double>(bar - bars.bar) * quartersPerBar();
            if (start > ppq + 1.0e-9)
                break;
            bars = {bar, start, numerator, denominator};
        }
        const auto into = std::floor((ppq - bars.barStart) / quartersPerBar() + 1.0e-9);
        bars.bar += static_cast<std::int64_t>(into);
        bars.barStart += into * quartersPerBar();
        return bars;
    }

    // Ardour's rounding: 1920 ticks to a beat of the metre.
    BarBeatPosition barBeatAt(double ppq) const
    {
        const auto bars = barsAt(ppq);
        const double quartersPerBeat = 4.0 / bars.denominator;
        // Ardour rounds the quarters to its ticks, then splits them into bars and beats.
        double beats = (ppq - bars.barStart) / quartersPerBeat;
        if (ppqTick > 0.0)
            beats = std::round((ppq - bars.barStart) / ppqTick) * ppqTick / quartersPerBeat;
        BarBeatPosition position;
        position.bar = bars.bar;
        position.beatsPerBar = bars.numerator;
        position.beatUnit = bars.denominator;
        if (writesQtractorsBeats)
        {
            position.barBeat = static_cast<double>(bars.bar * bars.numerator);
            position.beat = std::floor(beats) + 1.0;
        }
        else if (writesArdoursBeatFraction)
        {
            const double whole = std::floor(beats);
            const double quarters = (beats - whole) * quartersPerBeat;
            position.barBeat = static_cast<double>(static_cast<float>(whole + quarters));
            position.beatFractionInQuarters = true;
        }
        else
            position.barBeat = static_cast<double>(static_cast<float>(beats));
        return position;
    }

    void advance(int numSamples)
    {
        if (!playing)
            return;

        if (replaysBlockAt && samplePosition == *replaysBlockAt)
        {
            replaysBlockAt.reset();
            expectedSample = hostSample() + numSamples;
            return;
        }

        samplePosition += numSamples;
        expectedSample = hostSample();

        if (missesCycles && samplePosition == missesCycles->first)
            samplePosition += std::exchange(missesCycles, std::nullopt)->second;

        if (locatesAt && samplePosition == locatesAt->first)
        {
            startPpq = std::exchange(locatesAt, std::nullopt)->second;
            samplePosition = countInSamples = 0;
        }

        const auto pastLoopEnd =
            loopRange ? hostSample() - std::llround(samplesAt(loopRange->second)) : juce::int64{-1};
        if (loopRange && samplePosition >= countInSamples && pastLoopEnd >= 0)
            samplePosition = std::llround(samplesAt(loopRange->first) - samplesAt(startPpq)) +
                             countInSamples + (splitsLoops ? 0 : pastLoopEnd);
    }

private:
    double samplesPerQuarter(double tempo) const { return 60.0 / tempo * sampleRate; }

    // The beat of the metre a quarter position lies in, counted from time zero.
    double beatIndexAt(double ppq) const
    {
        const auto bars = barsAt(ppq);
        return static_cast<double>(bars.bar) * 1000.0 +
               std::floor((ppq - bars.barStart) * bars.denominator / 4.0 + 1.0e-9);
    }

    mutable double announcedBeat = -1.0;
    mutable std::optional<BarBeatPosition> lastBarBeat;
    mutable bool announced = false;
    mutable bool announcedPlaying = false;
    mutable double announcedTempo = 0.0;
    mutable double forecastPpq = 0.0;
    juce::int64 expectedSample = 0;
};
