#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host's side of "the project changed": counts the times a processor says so, while it listens.
struct ProjectChanges : juce::AudioProcessorListener
{
    explicit ProjectChanges(juce::AudioProcessor& processorToHear) : processor(processorToHear)
    {
        processor.addListener(this);
    }

    ~ProjectChanges() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        count += details.nonParameterStateChanged ? 1 : 0;
    }

    juce::AudioProcessor& processor;
    int count = 0;
};
