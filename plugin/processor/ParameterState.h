#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>

struct ParameterFamily;

// Brings a pattern's state tree and the raw values into line, both ways, by the parameter table alone: the
// tree's "PARAM" entries are written from the raw values, and a tree from outside is made legal and then
// stored into them.
class ParameterState
{
public:
    static const juce::Identifier stateType;
    static const juce::Identifier parameterType;

    // With a parameter store, the host hears of every value stored; without one, only the raw values change.
    explicit ParameterState(std::map<std::string, std::atomic<float>*>& rawValues,
                            juce::AudioProcessorValueTreeState* parameterStore = nullptr);

    // Every "PARAM" entry of `state` set from its raw value.
    void writeRawValuesInto(juce::ValueTree& state) const;

    // Leaves one entry per parameter, holding a value the parameter can hold: entries for unknown parameters
    // go, as do all but the last entry for a parameter (the last is the one a parameter store keeps); values
    // are clamped, an entry without a value takes the default, and a parameter the tree leaves out gets an
    // entry with its current raw value.
    void makeLegal(juce::ValueTree& state) const;

    // Stores every value a legal tree holds: the host hears of each that changes, and the raw value then
    // takes it exactly as given (the host's normalised form can move it by a rounding step).
    void store(const juce::ValueTree& legalState) const;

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
};
