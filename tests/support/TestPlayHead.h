/*
 * Derives the whole musical position from one sample counter, which moves only while playing.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host transport: four-four bars, a fixed tempo, advanced by the caller after every block.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    double sampleRate = 48000.0;
    bool playing = true;
    juce::int64 samplePosition = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Samples become seconds, then quarter notes: at 48000 Hz and 120 bpm, sample 120000 is
        // 2.5 s, or 5 quarters.
        const double ppq = static_cast<double>(samplePosition) / sampleRate * bpm / 60.0;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setTimeInSamples(samplePosition);
        info.setPpqPosition(ppq);
        // A bar holds four quarters, so position 5 gives a bar start of 4.
        info.setPpqPositionOfLastBarStart(std::floor(ppq / 4.0) * 4.0);
        info.setTimeSignature(TimeSignature{4, 4});
        return info;
    }

    void advance(int numSamples)
    {
        if (playing)
            samplePosition += numSamples;
    }
};
