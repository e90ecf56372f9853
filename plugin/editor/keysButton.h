#pragma once

#include "engine/KeySettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// How a MIDI keyboard plays the pattern, left of the output channel: shows the key mode (and the input
// channel when it is not any), and a click offers the modes, the input channels and the velocity switch.
// Settings of the plug-in, not parameters, like the output channel.
class keysButton : public juce::Button
{
public:
    keysButton(std::function<KeySettings()> settings, std::function<void(const KeySettings&)> setSettings);
    ~keysButton() override;

    // The menu a click opens, its current choices ticked.
    juce::PopupMenu menu() const;
    // Sets what a chosen menu item sets; 0 (a dismissed menu) sets nothing.
    void chooseItem(int item);

    // Shows the plug-in's settings, redrawing only when they changed.
    void refresh();
    // The two lines shown: "KEYS" (with the input channel) over the mode.
    juce::String getText() const;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    using juce::Button::clicked;
    void clicked(const juce::ModifierKeys& modifiers) override;

    std::function<KeySettings()> settings;
    std::function<void(const KeySettings&)> setSettings;
    KeySettings shown;
    juce::LookAndFeel_V4 menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(keysButton)
};
