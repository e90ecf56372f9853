#pragma once

#include "PluginProcessor.h"
#include "PresetDialogs.h"
#include "guiBounds.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The plug-in's 1000 × 500 window. It refreshes once after the processor has replaced the parameter set, and
// tells the host that the project changed after edits made in the window.
class QuorvinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Button::Listener,
                                    private juce::Timer
{
public:
    QuorvinAudioProcessorEditor(QuorvinAudioProcessor& p, juce::AudioProcessorValueTreeState& state);
    ~QuorvinAudioProcessorEditor() override;

    guiBounds& getGui() { return gui; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    void timerCallback() override;
    std::uint64_t fingerprintOfEdits() const;

    QuorvinAudioProcessor& processor;
    PresetDialogs presetDialogs;
    guiBounds gui;
    std::atomic<float>* loadSaveState;
    std::vector<const std::atomic<float>*> editableValues;
    std::uint64_t lastFingerprint = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvinAudioProcessorEditor)
};
