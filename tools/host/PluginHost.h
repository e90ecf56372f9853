#pragma once

#include "BlockRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// What a DAW sees of a plug-in when it loads it.
struct PluginReport
{
    juce::String name;
    juce::String vendor;
    juce::String version;
    juce::String category;
    juce::String format;
    bool acceptsMidi = false;
    bool producesMidi = false;
    int inputBuses = 0;
    int outputBuses = 0;
    int parameters = 0;
    juce::StringArray programs; // by name, in the host's order
    juce::StringArray binaries; // the plug-in's binaries mapped into the process: the copies loaded
};

// Loads a VST3 or LV2 bundle through JUCE's own hosting and plays it against a simulated transport.
class PluginHost
{
public:
    // Returns nullptr and fills `error` when the bundle cannot be loaded.
    static std::unique_ptr<PluginHost> load(const juce::File& bundle, double sampleRate, int maximumBlockSize,
                                            juce::String& error);
    ~PluginHost();

    PluginReport report() const;

    // Quorvin's Free or Sync mode is no parameter: it travels in the plug-in's own state, which this edits
    // and restores. False if the state is not one of Quorvin's.
    bool setQuorvinFollowsHost(bool followsHost);

    // Plays a pattern from a preset file: the plug-in's state takes the file's pattern, the way a project
    // reload would. False if the file or the plug-in's state is not Quorvin's.
    bool loadQuorvinPattern(const juce::File& presetFile);

    // Quorvin's own state as the plug-in saves it for the host, its parameters in their own units; nullptr if
    // the state is not one of Quorvin's.
    std::unique_ptr<juce::XmlElement> quorvinState();

    juce::AudioPluginInstance& plugin() { return *instance; }
    SimulatedTransport& transport() { return runner.transport; }

    // One block; `incoming` holds events at offsets within the block.
    void processBlock(int numSamples, const juce::MidiBuffer& incoming = {})
    {
        runner.process(numSamples, incoming);
    }

    // Blocks whose sizes cycle through `blockSizes`, until `numSamples` more have been processed.
    void play(juce::int64 numSamples, const std::vector<int>& blockSizes)
    {
        runner.play(numSamples, blockSizes);
    }

    const std::vector<HostedEvent>& events() const { return runner.events; }
    void clearEvents() { runner.events.clear(); }

private:
    PluginHost(std::unique_ptr<juce::AudioPluginInstance> plugin, double sampleRate, int maximumBlockSize);

    bool editQuorvinState(const std::function<void(juce::XmlElement&)>& edit);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::File bundle;
    BlockRunner runner;
};
