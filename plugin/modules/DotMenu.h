#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The module's three-dot menu button: "delete rhythm" and "copy rhythm".
class DotMenu : public juce::Button
{
public:
    DotMenu(juce::AudioProcessorValueTreeState& parameters, std::function<void()> deleteRhythm,
            std::function<void()> copyRhythm);
    ~DotMenu() override;

    enum MenuItem
    {
        deleteItem = 1,
        copyItem = 2
    };

    // Carries out a chosen menu item; 0 (a dismissed menu) does nothing.
    void chooseItem(int item);

    juce::LookAndFeel_V4& getMenuLook() { return menuLook; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Path dots;
    juce::Colour dotColour;
    juce::LookAndFeel_V4 menuLook;
    std::function<void()> deleteRhythm;
    std::function<void()> copyRhythm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DotMenu)
};
