#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// "resetLoop" is a trigger: the audio thread clears it when it carries out the restart, and the host must
// hear of that, or its control stays at 1 and its next request changes nothing. From the message thread, four
// times a second, a cleared trigger that the host still sees set is told to the host as 0: the audio thread
// takes no lock and posts no message, so it cannot tell the host itself, and an LV2 host's request reaches
// the plug-in only on the audio thread, so nothing on the message thread hears of it to start a check.
class RestartAcknowledger : private juce::Timer
{
public:
    RestartAcknowledger(juce::RangedAudioParameter& trigger, const std::atomic<float>& rawTrigger);
    ~RestartAcknowledger() override;

    // The check the timer makes; true when it told the host.
    bool acknowledge();

    static constexpr int intervalMilliseconds = 250;

private:
    void timerCallback() override { acknowledge(); }

    juce::RangedAudioParameter& trigger;
    const std::atomic<float>& rawTrigger;
};
