#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Hears of every change the window makes to a stored value. The window's editor is one; components outside
// any recorder (a panel on its own) just store.
class EditRecorder
{
public:
    virtual ~EditRecorder() = default;
    virtual void editMade(std::atomic<float>& value, float before, float after) = 0;
};

// The one way the window changes a stored value: the raw value takes it at once, and the nearest enclosing
// recorder hears of the edit (the window's editor tells the host and keeps it for undo).
namespace WindowEdits
{
void store(juce::Component& from, std::atomic<float>& value, float newValue);
}
