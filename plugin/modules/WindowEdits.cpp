/*
 * Exchanges the value atomically, then reports old and new to the nearest recorder only if they
 * differ.
 */
#include "modules/WindowEdits.h"

void WindowEdits::store(juce::Component& from, std::atomic<float>& value, float newValue)
{
    const auto before = value.exchange(newValue);

    if (before == newValue)
        return;

    if (auto* recorder = from.findParentComponentOfClass<EditRecorder>())
        recorder->editMade(value, before, newValue);
}
