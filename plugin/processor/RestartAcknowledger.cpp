/*
 * Checks on a timer for a trigger cleared in its raw value but not in the parameter, and reports 0
 * to the host.
 */
#include "processor/RestartAcknowledger.h"

RestartAcknowledger::RestartAcknowledger(juce::RangedAudioParameter& trigger_,
                                         const std::atomic<float>& rawTrigger_)
    : trigger(trigger_), rawTrigger(rawTrigger_)
{
    startTimer(intervalMilliseconds);
}

RestartAcknowledger::~RestartAcknowledger()
{
    stopTimer();
}

bool RestartAcknowledger::acknowledge()
{
    // A nonzero raw value is a restart still pending.
    if (rawTrigger.load() != 0.0f || trigger.getValue() == 0.0f)
        return false;

    trigger.setValueNotifyingHost(0.0f);
    return true;
}
