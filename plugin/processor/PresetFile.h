#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The user's preset files: where they live, their extension, and a pattern's XML read from and written to
// one.
class PresetFile
{
public:
    static const juce::String extension;
    static const juce::String wildcard;

    // Brackenhollow/Quorvin in the user's application-data folder.
    static juce::File folder();

    // The chosen file, given the preset extension if it lacks it.
    static juce::File withExtension(const juce::File& chosen);

    // nullptr if the file is missing, too large or not a pattern's XML.
    static std::unique_ptr<juce::XmlElement> read(const juce::File& file);

    // Writes through a temporary file beside the target, so a failed write leaves the target as it was.
    static bool write(const juce::XmlElement& xml, const juce::File& file);
};
