#pragma once

#include <juce_core/juce_core.h>

// The patterns that come with the plug-in, built into it, and put into the user's preset folder where a
// pattern of the same name is missing; a file already there, the user's or an earlier copy, is left alone.
class FactoryPatterns
{
public:
    // The file names of the patterns, with the preset extension.
    static juce::StringArray names();

    // False if a missing pattern could not be written.
    static bool installMissing(const juce::File& presetFolder);
};
