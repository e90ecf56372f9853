#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The pattern's name in the menu row, and the one a program change chose to follow it at the loop's start
// ("Name", "→ Waiting" below it) while it waits.
class display : public juce::Component
{
public:
    explicit display(juce::AudioProcessorValueTreeState& state);
    ~display() override;

    void setPresetName(juce::String presetName);
    juce::String getPresetName() const { return name; }
    // Empty: none waits.
    void showWaiting(const juce::String& waitingName);
    juce::String getShownText() const { return nameLabel.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void show();

    juce::Label nameLabel;
    juce::String name;
    juce::String waiting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(display)
};
