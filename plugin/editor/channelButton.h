#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The output channel, left of the base note: shows the MIDI channel every note leaves on, and a click offers
// the sixteen. A setting of the plug-in, not a parameter, like the Sync switch.
class channelButton : public juce::Button
{
public:
    channelButton(std::function<int()> channel, std::function<void(int)> setChannel);
    ~channelButton() override;

    // Sets the channel of a chosen menu item (1 to 16); 0 (a dismissed menu) sets nothing.
    void chooseItem(int item);

    // Shows the plug-in's channel, redrawing only when it changed.
    void refresh();
    juce::String getText() const { return "Ch " + juce::String(shown); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    using juce::Button::clicked;
    void clicked(const juce::ModifierKeys& modifiers) override;

    std::function<int()> channel;
    std::function<void(int)> setChannel;
    int shown = 0;
    juce::LookAndFeel_V4 menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(channelButton)
};
