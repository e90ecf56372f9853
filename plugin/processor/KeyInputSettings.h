#pragma once

#include "engine/KeySettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

// The keys' settings as the processor keeps them: one atomic value, so the audio thread reads all three
// together without a lock. Like the output channel, they are settings, not host parameters: kept with the
// host's project and in preset files, as attributes of the state ("inputChannel": 0 for any, else 1 to 16;
// "keyMode": off, transpose, hold or retrigger; "keyVelocity": 0 or 1). A host state from before them plays
// with the defaults (any channel, off, no velocity); a preset file sets only those it names; a bad value
// reads as the default.
class KeyInputSettings
{
public:
    KeySettings load() const { return unpack(packed.load()); }

    // False when nothing changed.
    bool store(const KeySettings& settings);

    void writeInto(juce::ValueTree& state) const;
    // From a host's state (each one missing is set to its default) or a preset file (each one missing
    // stays).
    void readFrom(const juce::ValueTree& state, bool missingToDefault);
    static void removeFrom(juce::ValueTree& state);

private:
    static int pack(const KeySettings& settings);
    static KeySettings unpack(int bits);

    std::atomic<int> packed{pack({})};
};
