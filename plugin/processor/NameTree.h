#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The "nameTree" child of a pattern's state tree: one property whose name is the pattern's name.
// A name that the XML reader takes as an attribute name is stored as it is, with the value 0. Any other
// name (spaces, quotes, non-ASCII letters, a leading digit, nothing at all) has each character the reader
// refuses written as _xHHHH_ (its code point in hex) and the value 1, so it reads back exactly.
class NameTree
{
public:
    static const juce::Identifier type;

    static juce::ValueTree create(const juce::String& name);

    // The name a name tree carries; empty if it has no property.
    static juce::String nameOf(const juce::ValueTree& nameTree);

    // The name carried by a state tree's first name tree; empty if it has none.
    static juce::String firstNameIn(const juce::ValueTree& state);

    static bool isPlainName(const juce::String& name);
    static juce::String escape(const juce::String& name);
    static juce::String unescape(const juce::String& escapedName);
};
