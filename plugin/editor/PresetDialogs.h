#pragma once

#include "processor/PresetChooser.h"

// The system's file dialogs behind "load beat" and Save As, and the message when a save fails.
class PresetDialogs : public PresetChooser
{
public:
    juce::File chooseFileToLoad(const juce::File& folder) override;
    juce::File chooseFileToSave(const juce::File& folder) override;
    void saveFailed(const juce::File& file) override;
};
