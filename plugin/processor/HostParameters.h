#pragma once

#include "engine/ParameterFamilies.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <list>
#include <string>
#include <vector>

// The parameters as the host lists them: every host parameter of the places, in their order, named by where
// it is ("M3 S5 Velocity") and grouped so a host can show them as a tree: "Pattern" for the pattern-wide
// values, "Modules" with a group per module for its own values, and "Steps" with a group per module holding a
// group per step. A host lists a tree's parameters in the tree's order, so each version's parameters have
// groups of their own, after those of the versions before: a family added later never moves a parameter hosts
// saw. Values kept only in the pattern are not the host's.
class HostParameters
{
public:
    // Appends each host parameter's ID to `ids` in order.
    static juce::AudioProcessorValueTreeState::ParameterLayout
    createLayout(std::list<std::string>& ids,
                 const std::vector<ParameterPlace>& places = ParameterFamilies::tablePlaces());
};
