#pragma once

#include "PluginProcessor.h"
#include "SimulatedTransport.h"

#include <vector>

// A processor driven block by block the way a host drives it, with the MIDI it writes kept per block.
struct ProcessorHarness
{
    struct Event
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };

    QuorvinAudioProcessor processor;
    SimulatedTransport playHead;
    juce::AudioBuffer<float> audio{0, 4096};
    juce::MidiBuffer midi;
    juce::int64 blockStart = 0; // samples processed so far
    std::vector<Event> events;

    explicit ProcessorHarness(double sampleRate = 48000.0, int maximumBlock = 4096)
    {
        playHead.sampleRate = sampleRate;
        processor.setPlayHead(&playHead);
        processor.setRateAndBufferSizeDetails(sampleRate, maximumBlock);
        processor.prepareToPlay(sampleRate, maximumBlock);
        midi.ensureSize(4096);
    }

    void setRaw(const juce::String& id, float value)
    {
        processor.getValueTreeState().getRawParameterValue(id)->store(value);
    }

    // One block; `incoming` holds the host's events at their offsets in the block.
    void process(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        midi.clear();
        midi.addEvents(incoming, 0, numSamples, 0);
        audio.setSize(0, numSamples, false, false, true);
        processor.processBlock(audio, midi);

        for (const auto metadata : midi)
            events.push_back({blockStart + metadata.samplePosition, metadata.getMessage()});

        blockStart += numSamples;
        playHead.advance(numSamples);
    }

    void processUntil(juce::int64 totalSamples, int blockSize)
    {
        while (blockStart < totalSamples)
            process(static_cast<int>(std::min<juce::int64>(blockSize, totalSamples - blockStart)));
    }

    std::vector<Event> notes(bool on) const
    {
        std::vector<Event> result;
        for (const auto& event : events)
            if (on ? event.message.isNoteOn() : event.message.isNoteOff())
                result.push_back(event);
        return result;
    }
};
