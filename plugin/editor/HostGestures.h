#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

// Tells the host of the window's edits as changes of its parameters, in gestures it can record: the first
// change of a parameter opens its gesture, and the window's gesture (a click, a typed value, a drag) ends
// them all. The stored value keeps exactly what the window gave; the host hears it in its normalised form.
// The table from values to parameters is made at the first edit, so an instance that is never edited in a
// window does not pay for it.
class HostGestures
{
public:
    HostGestures(juce::AudioProcessorValueTreeState& state, const std::list<std::string>& parameterIds);
    ~HostGestures() { endAll(); }

    void change(std::atomic<float>& value, float newValue);
    void endAll();

private:
    juce::RangedAudioParameter* parameterOf(const std::atomic<float>& value);

    juce::AudioProcessorValueTreeState& state;
    const std::list<std::string>& ids;
    std::unordered_map<const std::atomic<float>*, juce::RangedAudioParameter*> parameters;
    std::vector<juce::RangedAudioParameter*> open;
};
