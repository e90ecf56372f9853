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
    double startPpq = 0.0; // host position at timeline sample 0
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    juce::int64 samplePosition = 0; // on the host's timeline

    double ppqPosition() const
    {
        return startPpq + static_cast<double>(samplePosition) / sampleRate * bpm / 60.0;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double ppq = ppqPosition();
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setTimeInSamples(samplePosition);
        info.setTimeInSeconds(static_cast<double>(samplePosition) / sampleRate);
        info.setPpqPosition(ppq);
        const double quartersPerBar = timeSigNumerator * 4.0 / timeSigDenominator;
        info.setPpqPositionOfLastBarStart(std::floor(ppq / quartersPerBar) * quartersPerBar);
        info.setBarCount(static_cast<juce::int64>(std::floor(ppq / quartersPerBar)));
        info.setTimeSignature(TimeSignature{timeSigNumerator, timeSigDenominator});
        return info;
    }

    void advance(int numSamples)
    {
        if (playing)
            samplePosition += numSamples;
    }
};
