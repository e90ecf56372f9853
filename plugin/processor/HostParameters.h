#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <list>
#include <string>

// The parameters as the host lists them: every parameter of the table, in creation order, named by where it
// is ("M3 S5 Velocity") and grouped so a host can show them as a tree: "Pattern" for the pattern-wide values,
// "Modules" with a group per module for its own values, and "Steps" with a group per module holding a group
// per step. The tree's order is the creation order, so each parameter keeps its place in the host's list.
class HostParameters
{
public:
    // Appends each parameter's ID to `ids` in creation order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout(std::list<std::string>& ids);
};
