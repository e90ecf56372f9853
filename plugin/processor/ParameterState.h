#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ParameterFamily;

// Brings a pattern's state tree and the raw values into line, both ways, by the parameter table alone: the
// tree's "PARAM" entries are written from the raw values, and a tree from outside is made legal and then
// stored into them.
class ParameterState
{
public:
    static const juce::Identifier stateType;
    static const juce::Identifier parameterType;

    explicit ParameterState(std::map<std::string, std::atomic<float>*>& rawValues);

    // Every "PARAM" entry of `state` set from its raw value.
    void writeRawValuesInto(juce::ValueTree& state) const;

    // Leaves one entry per parameter, holding a value the parameter can hold: entries for unknown parameters
    // go, as do all but the last entry for a parameter (the last is the one a parameter store keeps); values
    // are clamped, an entry without a value takes the default, and a parameter the tree leaves out gets an
    // entry with its current raw value.
    void makeLegal(juce::ValueTree& state) const;

    // The values a legal tree holds, for its raw values, taken before a parameter store rounds them through
    // its normalised range; store() then puts them in place exactly.
    using Values = std::vector<std::pair<std::atomic<float>*, float>>;
    Values valuesIn(const juce::ValueTree& legalState) const;
    static void store(const Values& values);

    // A value of the family's range: clamped (a value that is not a number goes to the minimum), whole
    // steps rounded.
    static float legalValue(const ParameterFamily& family, double value);

private:
    struct Parameter
    {
        const ParameterFamily* family;
        int moduleSlot;
        std::atomic<float>* rawValue;
    };

    const Parameter* find(const juce::ValueTree& entry) const;

    std::map<std::string, Parameter> parameters;
};
