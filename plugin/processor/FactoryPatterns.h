#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The patterns that come with the plug-in, built into it, and put into the user's preset folder where a
// pattern of the same name is missing; a file already there, the user's or an earlier copy, is left alone.
class FactoryPatterns
{
public:
    // A pattern that cannot be written is left out; the user's patterns are untouched either way.
    static void installMissing(const juce::File& presetFolder);

    // The built-in patterns by number, in the order of their names: each one's name (its file's, without
    // the extension) and its XML (nullptr for a number that names none).
    static int count();
    static juce::String name(int index);
    static std::unique_ptr<juce::XmlElement> read(int index);
};
