#pragma once

#include "PluginProcessor.h"
#include "ParameterIds.h"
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

    void setRaw(const std::string& id, float value)
    {
        processor.getValueTreeState().getRawParameterValue(id)->store(value);
    }

    // One block, whose output stays in `midi`; `incoming` holds the host's events at their offsets.
    void render(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        midi.clear();
        midi.addEvents(incoming, 0, numSamples, 0);
        audio.setSize(0, numSamples, false, false, true);
        processor.processBlock(audio, midi);
        blockStart += numSamples;
        playHead.advance(numSamples);
    }

    // One block, with its output kept in `events`.
    void process(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        const auto start = blockStart;
        render(numSamples, incoming);

        for (const auto metadata : midi)
            events.push_back({start + metadata.samplePosition, metadata.getMessage()});
    }

    // All 32 modules on with 32 steps each, every beat on, a spread of pitches, every third beat sustained.
    void makeDensestPattern()
    {
        namespace Ids = ParameterIds;
        for (int r = 0; r < 32; ++r)
        {
            setRaw(Ids::module(Ids::moduleTurnedOn, r), 1.0f);
            setRaw(Ids::module(Ids::numberOfBeats, r), 32.0f);
            setRaw(Ids::module(Ids::selectionOfBeats, r), 32.0f);
            for (int b = 1; b <= 32; ++b)
            {
                setRaw(Ids::beat(Ids::octave, r, b), static_cast<float>((r + b) % 5 - 2));
                setRaw(Ids::beat(Ids::semitone, r, b), static_cast<float>(b % 7));
                setRaw(Ids::beat(Ids::sustain, r, b), b % 3 == 0 ? 1.0f : 0.0f);
                setRaw(Ids::beat(Ids::noteLength, r, b), b % 4 == 0 ? 1.0f : 0.5f);
            }
        }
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
