#pragma once

#include "look/DrawnButton.h"

// The File button: a menu with "new beat" and "load beat".
class fileButton : public DrawnButton
{
public:
    fileButton();
    ~fileButton() override;

    enum MenuItem
    {
        newItem = 1,
        loadItem = 2
    };

    // Sends the command of a chosen menu item; 0 (a dismissed menu) sends nothing.
    void chooseItem(int item);

    bool isMenuOpen() const { return alsoOn; }
    juce::LookAndFeel_V4& getMenuLook() { return menuLook; }

    using juce::Button::clicked;
    void clicked(const juce::ModifierKeys& modifiers) override;

private:
    juce::LookAndFeel_V4 menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(fileButton)
};
