/*
 * A name plate whose label is the only store of the name: setter and getter both work on the
 * label's text, and setting it notifies no listener.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The pattern's name in the menu row.
class display : public juce::Component
{
public:
    explicit display(juce::AudioProcessorValueTreeState& state);
    ~display() override;

    void setPresetName(juce::String presetName) { nameLabel.setText(presetName, juce::dontSendNotification); }
    juce::String getPresetName() const { return nameLabel.getText(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(display)
};
