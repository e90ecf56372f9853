#pragma once

#include "SimulatedTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One MIDI event a processor wrote, at its sample on the timeline of processed samples, and where the host's
// own timeline stood then.
struct HostedEvent
{
    juce::int64 sample;
    juce::MidiMessage message;
    juce::int64 hostSample = 0;
};

// The note-ons (or note-offs) among `events`, in order.
inline std::vector<HostedEvent> notesOf(const std::vector<HostedEvent>& events, bool noteOns)
{
    std::vector<HostedEvent> result;
    for (const auto& event : events)
        if (noteOns ? event.message.isNoteOn() : event.message.isNoteOff())
            result.push_back(event);
    return result;
}

// Drives any juce::AudioProcessor block by block, the way a host does, against a simulated transport.
class BlockRunner
{
    juce::AudioProcessor& processor;

public:
    BlockRunner(juce::AudioProcessor& processorToRun, double sampleRate, int maximumBlockSize)
        : processor(processorToRun),
          audio(juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                maximumBlockSize)
    {
        transport.sampleRate = sampleRate;
        processor.setPlayHead(&transport);
        processor.setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
        processor.prepareToPlay(sampleRate, maximumBlockSize);
        midi.ensureSize(8192);
    }

    SimulatedTransport transport;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    juce::int64 processed = 0;
    std::vector<HostedEvent> events;

    // One block, whose output stays in `midi`; `incoming` holds the host's events at their offsets.
    void render(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        midi.clear();
        midi.addEvents(incoming, 0, numSamples, 0);
        audio.setSize(audio.getNumChannels(), numSamples, false, false, true);
        audio.clear();
        transport.nextBlockSize = numSamples;
        processor.processBlock(audio, midi);
        processed += numSamples;
        transport.advance(numSamples);
    }

    // One block, with its output kept in `events`; a block that reaches the end of the host's loop range or
    // of its count-in is split there, as hosts split their cycles.
    void process(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        const auto start = processed;
        const auto hostStart = transport.hostSample();
        const auto first =
            numSamples <= 1
                ? numSamples
                : static_cast<int>(juce::jlimit<juce::int64>(1, numSamples, transport.samplesUntilSplit()));
        render(first, incoming);

        for (const auto metadata : midi)
            events.push_back({start + metadata.samplePosition, metadata.getMessage(),
                              hostStart + metadata.samplePosition});

        if (first < numSamples)
        {
            juce::MidiBuffer rest;
            rest.addEvents(incoming, first, numSamples - first, -first);
            process(numSamples - first, rest);
        }
    }

    // Blocks whose sizes cycle through `blockSizes`, until `numSamples` more have been processed.
    void play(juce::int64 numSamples, const std::vector<int>& blockSizes)
    {
        const auto end = processed + numSamples;

        for (std::size_t i = 0; processed < end; ++i)
            process(static_cast<int>(
                juce::jmin<juce::int64>(blockSizes[i % blockSizes.size()], end - processed)));
    }
};
