#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>

// What a host hears of a processor's parameters while it listens: the last value told for each, and the
// gestures around them (a value told outside a gesture is counted, as Touch and Write automation would
// miss it).
struct HostView : juce::AudioProcessorListener
{
    explicit HostView(juce::AudioProcessor& processorToHear) : processor(processorToHear)
    {
        processor.addListener(this);
    }

    ~HostView() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue) override
    {
        told[index] = newValue;
        if (open.count(index) == 0)
            ++toldOutsideAGesture;
    }

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        if (!open.insert(index).second)
            ++gesturesOpenedTwice;
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        if (open.erase(index) == 0)
            ++gesturesEndedUnopened;
    }

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programsChanged += details.programChanged ? 1 : 0;
    }

    juce::AudioProcessor& processor;
    std::map<int, float> told;
    std::set<int> open;
    int toldOutsideAGesture = 0;
    int gesturesOpenedTwice = 0;
    int gesturesEndedUnopened = 0;
    int programsChanged = 0;
};
