#pragma once

#include "editor/diceButton.h"
#include "editor/display.h"
#include "editor/fileButton.h"
#include "editor/fillButton.h"
#include "editor/leftPreset.h"
#include "editor/rightPreset.h"
#include "editor/saveAsButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The menu row: restart, Fill, duplicate, the dice, the pattern's name, File and Save As. Its buttons send
// their commands (WindowCommands) to the window's frame and editor.
class menuBar : public juce::Component
{
public:
    explicit menuBar(juce::AudioProcessorValueTreeState& state);
    ~menuBar() override;

    void updateGui(juce::String presetName);
    // The pattern waiting for the loop's start, by its name (empty for none).
    void showWaitingPattern(const juce::String& name) { nameDisplay.showWaiting(name); }

    // Shows whether fill is on now.
    void refresh() { fillSwitch.refresh(); }

    // Draws nothing, so the frame's background shows between the controls.
    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    leftPreset restartButton;
    fillButton fillSwitch;
    rightPreset duplicateButton;
    diceButton dice;
    display nameDisplay;
    fileButton fileMenuButton;
    saveAsButton saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(menuBar)
};
