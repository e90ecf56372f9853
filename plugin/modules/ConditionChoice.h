#pragma once

#include "modules/StepTargets.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The chosen step's condition ("IF 1ST", "IF 3:4"): a click opens a menu of every condition, the ratios in
// a submenu for each count of passes; the choice goes to every step the targets name.
class ConditionChoice : public juce::Button
{
public:
    // The targets outlive the choice.
    explicit ConditionChoice(const StepTargets& targets);
    ~ConditionChoice() override;

    // The menu of every condition, the shown one ticked; an item's ID is its condition's code plus 1.
    juce::PopupMenu menu();

    // Stores a chosen menu item's condition; 0 (a dismissed menu) stores nothing.
    void chooseItem(int item);

    // Shows the chosen step's stored condition.
    void refresh();
    int shownCondition() const { return shown; }

    juce::LookAndFeel_V4& getMenuLook() { return menuLook; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    using juce::Button::clicked;
    void clicked() override;

    const StepTargets& targets;
    int shown = 0;
    juce::String text;
    juce::LookAndFeel_V4 menuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConditionChoice)
};
