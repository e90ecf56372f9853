/*
 * Declares a MIDI effect whose parameters live in valueTreeState, which the two state calls save
 * and replace. Processing does nothing, so parameter values have no influence on the MIDI.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <list>
#include <string>

// Quorvin's host parameters in JUCE's parameter store, kept in the state as JUCE's examples keep them, MIDI
// passed through, JUCE's generic window; nothing else.
class ControlProcessor : public juce::AudioProcessor
{
public:
    ControlProcessor();

    const juce::String getName() const override { return "Quorvin Control"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    // The empty body is what passes MIDI through: the buffer keeps the events it came with.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override
    {
        // The caller takes ownership of the editor.
        return new juce::GenericAudioProcessorEditor(*this);
    }

    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void*, int) override;

private:
    // Must stay declared before valueTreeState: members are built in declaration order, and the
    // store's initialiser hands this list to createLayout.
    std::list<std::string> parameterIds;
    juce::AudioProcessorValueTreeState valueTreeState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlProcessor)
};
