#pragma once

#include "editor/PresetDialogs.h"
#include "editor/guiBounds.h"
#include "modules/WindowCommands.h"
#include "modules/WindowEdits.h"
#include "processor/PluginProcessor.h"

#include <atomic>
#include <memory>

// The plug-in's 1000 × 500 window. Every edit made in it passes through editMade(), into the instance's undo
// history; the host hears that its project changed from those edits alone, a few times a second at most. Ten
// times a second the window takes in what changed elsewhere (host automation, a restore, a preset), redrawing
// only that, and 30 times a second it follows the playhead. All of it rides on the display's refresh, which
// the window system wakes the message thread for anyway: the window wakes it no further. It carries out the
// file commands (through the processor's PatternReplacer).
class QuorvinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public EditRecorder,
                                    public CommandHandler
{
public:
    QuorvinAudioProcessorEditor(QuorvinAudioProcessor& p, juce::AudioProcessorValueTreeState& state);
    ~QuorvinAudioProcessorEditor() override;

    void resized() override;
    void editMade(std::atomic<float>& value, float before, float after) override;
    bool carryOut(WindowCommand command, juce::Component& from) override;

    // Ctrl+Z undoes the last gesture made in the window; Ctrl+Shift+Z or Ctrl+Y redoes it. The window takes
    // the keyboard as it first shows, so the keys work before any click.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool undo();
    bool redo();

    // Takes in a pattern the processor has replaced since, if it has: called by the processor as it replaces
    // one on the message thread, and on the window's ticks for one a host restored on a thread of its own.
    void takeReplacedPattern();

private:
    void displayRefreshed();
    void tick();
    void askForTheKeyboard();
    void afterHistoryStep();
    void patternReplaced();

    QuorvinAudioProcessor& quorvinProcessor; // AudioProcessorEditor::processor, as the plug-in's own type
    PresetDialogs presetDialogs;
    guiBounds gui;
    EditHistory& history;

    // Tooltips are looked for only while the pointer is over the window: an idle window runs no timer for
    // them.
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::atomic<float>* loadSaveState;
    bool editsToReport = false;
    int ticks = 0;
    int keyboardAsksLeft;
    double lastTick = 0.0;
    juce::VBlankAttachment displayRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvinAudioProcessorEditor)
};
