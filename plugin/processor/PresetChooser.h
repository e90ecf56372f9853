#pragma once

#include <juce_core/juce_core.h>

// Chooses the files behind "load beat" and Save As; the window provides one, with the system's
// dialogs. Without one, those commands choose nothing.
class PresetChooser
{
public:
    virtual ~PresetChooser() = default;

    // The file to load, or File() when the choice was cancelled.
    virtual juce::File chooseFileToLoad(const juce::File& folder) = 0;

    // The file to write, with the preset extension, or File() when the choice was cancelled.
    virtual juce::File chooseFileToSave(const juce::File& folder) = 0;

    virtual void saveFailed(const juce::File& file) = 0;
};
