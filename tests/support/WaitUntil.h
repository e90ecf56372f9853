#pragma once

#include <juce_events/juce_events.h>

// Runs the message loop until `holds` does, for at most a generous minute; false if it never did. A limit,
// not a measure: on any machine the wait ends as soon as it holds.
template <typename Condition> bool waitUntil(Condition&& holds)
{
    const auto limit = juce::Time::getMillisecondCounter() + 60000;
    while (!holds())
    {
        if (juce::Time::getMillisecondCounter() > limit)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}
