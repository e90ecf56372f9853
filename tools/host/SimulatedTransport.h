#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A host transport at a fixed tempo and metre (four-four unless set). The caller advances it after every
// block; it moves only while playing.
class SimulatedTransport : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double sampleRate = 48000.0;
    bool playing = true;
    double startPpq = 0.0; // host position when the first block starts
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    juce::int64 samplePosition = 0; // played since the first block

    // As LV2 hosts do: the position is told only in the first block and when playing starts or stops, and
    // (like jalv) without quarters, in samples only.
    bool announcesOnlyChanges = false;
    bool countsQuarters = true;

    double ppqPosition() const
    {
        return startPpq + static_cast<double>(samplePosition) / sampleRate * bpm / 60.0;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (announcesOnlyChanges && announced && playing == announcedPlaying)
            return {};
        announced = true;
        announcedPlaying = playing;

        const double ppq = ppqPosition();
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        const auto hostSamples = std::llround(ppq * 60.0 / bpm * sampleRate);
        info.setTimeInSamples(hostSamples);
        info.setTimeInSeconds(static_cast<double>(hostSamples) / sampleRate);
        info.setTimeSignature(TimeSignature{timeSigNumerator, timeSigDenominator});
        if (!countsQuarters)
            return info;

        info.setPpqPosition(ppq);
        const double quartersPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
        info.setPpqPositionOfLastBarStart(std::floor(ppq / quartersPerBar) * quartersPerBar);
        info.setBarCount(static_cast<juce::int64>(std::floor(ppq / quartersPerBar)));
        return info;
    }

    void advance(int numSamples)
    {
        if (playing)
            samplePosition += numSamples;
    }

private:
    mutable bool announced = false;
    mutable bool announcedPlaying = false;
};
