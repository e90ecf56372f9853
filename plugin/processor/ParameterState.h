#pragma once

#include "engine/ParameterFamilies.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Brings a pattern's state tree and the raw values into line, both ways, by its places alone (the table's,
// unless a test lays out others): the tree's "PARAM" entries are written from the raw values, and a tree from
// outside is made legal and then stored into them. Host parameters and values kept only in the pattern are
// saved alike; only the host's are told to the host.
class ParameterState
{
public:
    static const juce::Identifier stateType;
    static const juce::Identifier parameterType;

    // The saved format, on the state's root: the newest version of its families. A tree without one is of
    // version 1, the format of every file written before formats were numbered.
    static const juce::Identifier formatProperty;
    static int formatOf(const juce::ValueTree& state);

    // With a parameter store, the host hears of every host parameter stored, and the store's tree takes an
    // entry for each value kept only in the pattern; without one, only the raw values change. `rawValues`
    // holds every place's.
    ParameterState(const std::vector<ParameterPlace>& places,
                   std::map<std::string, std::atomic<float>*>& rawValues,
                   juce::AudioProcessorValueTreeState* parameterStore = nullptr);

    // The format this build writes.
    int format() const { return newestFormat; }

    // Every "PARAM" entry of `state` set from its raw value, and the format set to this build's.
    void writeRawValuesInto(juce::ValueTree& state) const;

    // Leaves one entry per parameter, holding a value the parameter can hold, in this build's format: entries
    // for unknown parameters go, as do all but the last entry for a parameter (the last is the one a
    // parameter store keeps); values are clamped, and an entry without a value takes the default. A parameter
    // the tree leaves out gets an entry: its default where the tree's format predates its family or is newer
    // than this build's (whose files may leave out what they no longer have), else its current raw value. A
    // drawn family's default (the seed) is drawn: an older file takes a fresh seed, kept from then on.
    void makeLegal(juce::ValueTree& state) const;

    // Every drawn value of a legal tree (the seed) drawn anew: a pattern started afresh.
    void drawAnew(juce::ValueTree& state) const;

    // What a value held before a change the raw values already show (a switch the audio thread carried out);
    // nothing for one it did not touch.
    using ValueBefore = std::function<std::optional<float>(const std::atomic<float>*)>;

    // Stores every value a legal tree holds: the host hears of each that changes (from what `valueBefore`
    // says it held, if it says), and the raw value then takes it exactly as given (the host's normalised
    // form can move it by a rounding step).
    void store(const juce::ValueTree& legalState, const ValueBefore& valueBefore = {}) const;

    // The raw values a pattern is made of: all but the host's triggers (the restart, the window's notice of
    // a new pattern).
    std::vector<std::atomic<float>*> patternValues() const;
    // A legal tree's value for each of `targets`, in their order.
    std::vector<float> valuesIn(const juce::ValueTree& legalState,
                                const std::vector<std::atomic<float>*>& targets) const;

    // `target` takes the properties of `source` and every child of it that is not a parameter's entry (its
    // name trees), in their order, in front of its own parameter entries, which it keeps.
    static void replaceAllButParameters(juce::ValueTree& target, const juce::ValueTree& source);

    // A value of the family's range: clamped (a value that is not a number goes to the minimum), whole
    // steps rounded.
    static float legalValue(const ParameterFamily& family, double value);

private:
    struct Parameter
    {
        const ParameterFamily* family;
        int moduleSlot;
        std::atomic<float>* rawValue;
        juce::RangedAudioParameter* hostParameter; // nullptr without a parameter store
    };

    const Parameter* find(const juce::ValueTree& entry) const;

    std::map<std::string, Parameter, std::less<>> parameters;
    int newestFormat;
};
