#pragma once

#include "look/DrawnButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The Fill switch beside restart: on while it is held (then back as it was), or latched on and off by a click
// with Shift held. Each
// press reaches the host as a whole gesture of the "fill" parameter (a held press's from the press to the
// release); a performance, not an edit, so it is never undone. It lights while fill is on, however it came
// on (the host's automation too).
class fillButton : public DrawnButton
{
public:
    explicit fillButton(juce::AudioProcessorValueTreeState& state);
    ~fillButton() override;

    // Shows whether fill is on now.
    void refresh();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void setFill(bool on);

    juce::RangedAudioParameter& parameter;
    std::atomic<float>& value;
    bool held = false;
    bool onBeforePress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(fillButton)
};
