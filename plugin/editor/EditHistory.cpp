#include "editor/EditHistory.h"

namespace
{
// One raw value's change; performing it again or undoing it just stores.
class ValueChange : public juce::UndoableAction
{
public:
    ValueChange(std::atomic<float>& changedValue, float before, float after)
        : value(changedValue), oldValue(before), newValue(after)
    {
    }

    bool perform() override
    {
        value.store(newValue);
        return true;
    }

    bool undo() override
    {
        value.store(oldValue);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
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

    history.perform(new ValueChange(value, before, after));
    triggerAsyncUpdate();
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
    return history.undo();
}

bool EditHistory::redo()
{
    endGesture();
    return history.redo();
}
