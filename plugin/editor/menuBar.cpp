/*
 * Builds the menu row, hands the parameter state to the children that read it and lays them out at
 * fixed places. A new preset name goes straight to the name display.
 */
#include "editor/menuBar.h"

menuBar::menuBar(juce::AudioProcessorValueTreeState& state)
    : fillSwitch(state), dice(state), nameDisplay(state)
{
    restartButton.setComponentID("restart");
    fillSwitch.setComponentID("fill");
    duplicateButton.setComponentID("duplicate");
    dice.setComponentID("dice");
    nameDisplay.setComponentID("name");
    fileMenuButton.setComponentID("file");
    saveButton.setComponentID("save");
    addAndMakeVisible(restartButton);
    addAndMakeVisible(fillSwitch);
    addAndMakeVisible(duplicateButton);
    addAndMakeVisible(dice);
    addAndMakeVisible(nameDisplay);
    addAndMakeVisible(fileMenuButton);
    addAndMakeVisible(saveButton);
}

menuBar::~menuBar() = default;

void menuBar::updateGui(juce::String presetName)
{
    nameDisplay.setPresetName(presetName);
    repaint();
}

void menuBar::resized()
{
    // These places ignore the row's own size: the last button ends at 341 + 75 = 416, so a
    // narrower row cuts it off.
    restartButton.setBounds(0, 0, 25, 25);
    fillSwitch.setBounds(29, 0, 36, 25);
    duplicateButton.setBounds(69, 0, 25, 25);
    dice.setBounds(98, 0, 25, 25);
    nameDisplay.setBounds(128, 0, 139, 25);
    fileMenuButton.setBounds(272, 0, 64, 25);
    saveButton.setBounds(341, 0, 75, 25);
}
