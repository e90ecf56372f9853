#include "editor/EditHistory.h"

namespace
{
// One raw value's change; performing it again or undoing it stores and tells the host.
class ValueChange : public juce::UndoableAction
{
public:
    ValueChange(HostGestures& hostGestures, std::atomic<float>& changedValue, float before, float after)
        : host(hostGestures), value(changedValue), oldValue(before), newValue(after)
    {
    }

    bool perform() override
    {
        host.change(value, newValue);
        return true;
    }

    bool undo() override
    {
        host.change(value, oldValue);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    HostGestures& host;
    std::atomic<float>& value;
    float oldValue;
    float newValue;
};
} // namespace

void EditHistory::record(std::atomic<float>& value, float before, float after)
{
    if (!gestureOpen)
    {
        history.beginNewTransaction();
        gestureOpen = true;
    }

    history.perform(new ValueChange(host, value, before, after));
    triggerAsyncUpdate();
}

void EditHistory::endGesture()
{
    gestureOpen = false;
    host.endAll();
}

void EditHistory::handleAsyncUpdate()
{
    // A drag goes on until the button is released, which ends the gesture.
    if (!juce::Desktop::getInstance().getMainMouseSource().isDragging())
        endGesture();
}

bool EditHistory::undo()
{
    endGesture();
    const bool undone = history.undo();
    host.endAll();
    return undone;
}

bool EditHistory::redo()
{
    endGesture();
    const bool redone = history.redo();
    host.endAll();
    return redone;
}
