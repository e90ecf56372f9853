#pragma once

#include "BlockRunner.h"
#include "engine/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <vector>

// The processor itself, compiled into the test, driven block by block the way a host drives it.
struct ProcessorHarness
{
    QuorvinAudioProcessor processor;
    BlockRunner runner;
    SimulatedTransport& playHead = runner.transport;
    juce::AudioBuffer<float>& audio = runner.audio;
    juce::MidiBuffer& midi = runner.midi;
    std::vector<HostedEvent>& events = runner.events;

    explicit ProcessorHarness(double sampleRate = 48000.0, int maximumBlock = 4096)
        : runner(processor, sampleRate, maximumBlock)
    {
    }

    // Any value of the pattern: a host parameter's or one kept only in the pattern.
    void setRaw(const std::string& id, float value) { processor.rawValueOf(id)->store(value); }

    void render(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        runner.render(numSamples, incoming);
    }
    void process(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        runner.process(numSamples, incoming);
    }
    void processUntil(juce::int64 totalSamples, int blockSize)
    {
        runner.play(totalSamples - runner.processed, {blockSize});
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

    std::vector<HostedEvent> notes(bool on) const { return notesOf(events, on); }

    // Notes left sounding after every event so far, as a synth reads them (a note-on of velocity 0 ends a
    // note).
    int soundingNotes() const
    {
        std::array<bool, 128> sounding{};
        for (const auto& event : events)
            if (event.message.isNoteOnOrOff())
                sounding[static_cast<std::size_t>(event.message.getNoteNumber())] = event.message.isNoteOn();
        return static_cast<int>(std::count(sounding.begin(), sounding.end(), true));
    }
};
