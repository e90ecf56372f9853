#pragma once

#include <juce_core/juce_core.h>

// The patterns that come with the plug-in, built into it, and put into the user's preset folder where a
// pattern of the same name is missing; a file already there, the user's or an earlier copy, is left alone.
class FactoryPatterns
{
public:
    // A pattern that cannot be written is left out; the user's patterns are untouched either way.
    static void installMissing(const juce::File& presetFolder);
};
