#pragma once

#include "editor/HostGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The window's edits, one gesture at a time, for undo and redo; the plug-in instance keeps it, so it outlives
// any one window. A gesture is everything stored while one event is handled (a click, a typed count
// confirmed, a menu choice), or while a mouse button is held (a drag). Every edit, and every undo and redo,
// reaches the host as a gesture of its parameters; a value the host changed since an edit is left alone.
class EditHistory : private juce::AsyncUpdater
{
public:
    static constexpr int gesturesKept = 128;

    explicit EditHistory(HostGestures& hostGestures) : host(hostGestures) {}
    ~EditHistory() override { cancelPendingUpdate(); }

    void endGesture();
    void record(std::atomic<float>& value, float before, float after);

    // Each puts the raw values of one gesture back (or forward); false when there is none.
    bool undo();
    bool redo();
    void clear() { history.clearUndoHistory(); }

    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }

private:
    void handleAsyncUpdate() override;

    HostGestures& host;
    juce::UndoManager history{1 << 20, gesturesKept};
    bool gestureOpen = false;
};
