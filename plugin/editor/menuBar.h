/*
 * Groups the pattern's controls into one component, so the frame places and updates them as a
 * unit. Presses leave through the callbacks given to the constructor; the name comes in through
 * updateGui.
 */
#pragma once

#include "editor/display.h"
#include "editor/fileButton.h"
#include "editor/leftPreset.h"
#include "editor/rightPreset.h"
#include "editor/saveAsButton.h"
#include "processor/PatternReplacer.h"

// The menu row: restart, duplicate, the pattern's name, File and Save As.
class menuBar : public juce::Component
{
public:
    menuBar(juce::AudioProcessorValueTreeState& state,
            std::function<void(PatternReplacer::Command)> fileCommand, std::function<void()> restart,
            std::function<void()> duplicate);
    ~menuBar() override;

    void updateGui(juce::String presetName);

    // Draws nothing, so the frame's background shows between the controls.
    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    leftPreset restartButton;
    rightPreset duplicateButton;
    display nameDisplay;
    fileButton fileMenuButton;
    saveAsButton saveButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(menuBar)
};
