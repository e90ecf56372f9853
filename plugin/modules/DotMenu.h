#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The module's three-dot menu button: "delete rhythm" and "copy rhythm", sent as commands of the module it is
// in.
class DotMenu : public juce::Button
{
public:
    DotMenu();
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DotMenu)
};
