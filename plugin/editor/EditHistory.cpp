#include "editor/EditHistory.h"

namespace
{
// One raw value's change; performing it again or undoing it stores and tells the host. A value the host has
// changed since is the host's: it is left as it is.
class ValueChange : public juce::UndoableAction
{
public:
    ValueChange(HostGestures& hostGestures, std::atomic<float>& changedValue, float before, float after)
        : host(hostGestures), value(changedValue), oldValue(before), newValue(after)
    {
    }

    // The first perform finds the value already stored by the window.
    bool perform() override
    {
        const auto now = value.load();
        if (now == oldValue || now == newValue)
            host.change(value, newValue);
        return true;
    }

    bool undo() override
    {
        if (value.load() == newValue)
            host.change(value, oldValue);
        return true;
    }

    int getSizeInUnits() override { return 1; }

    // The steps of a drag over one value undo as one change.
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override
    {
        auto* change = dynamic_cast<ValueChange*>(next);
        if (change == nullptr || &change->value != &value || change->oldValue != newValue)
            return nullptr;
        return new ValueChange(host, value, oldValue, change->newValue);
    }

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
