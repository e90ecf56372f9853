#include "editor/menuBar.h"

menuBar::menuBar(juce::AudioProcessorValueTreeState& state) : nameDisplay(state)
{
    restartButton.setComponentID("restart");
    duplicateButton.setComponentID("duplicate");
    nameDisplay.setComponentID("name");
    fileMenuButton.setComponentID("file");
    saveButton.setComponentID("save");
    addAndMakeVisible(restartButton);
    addAndMakeVisible(duplicateButton);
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
    restartButton.setBounds(0, 0, 25, 25);
    duplicateButton.setBounds(29, 0, 25, 25);
    nameDisplay.setBounds(59, 0, 175, 25);
    fileMenuButton.setBounds(239, 0, 86, 25);
    saveButton.setBounds(330, 0, 86, 25);
}
