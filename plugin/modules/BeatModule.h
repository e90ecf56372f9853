#pragma once

#include "modules/BeatSelector.h"
#include "modules/RhythmDisplay.h"
#include "modules/StepLane.h"
#include "modules/StepTargets.h"
#include "modules/StepValues.h"
#include "modules/WindowCommands.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One module slot's panel: the rhythm wheel above, the chosen step's velocity and length, the step controls
// below (its chance and condition among them) and the lane of every shown step's velocity, length and chance
// under them. Its step row follows a selection
// typed on the wheel; the module row carries out its delete and copy.
class BeatModule : public juce::Component, public CommandHandler
{
public:
    BeatModule(juce::AudioProcessorValueTreeState& parameters, int slot);
    ~BeatModule() override;

    int getRhythmNumber() const { return slot; }
    bool getModuleOnState() const { return values.moduleTurnedOn->load() != 0.0f; }
    void setModuleOnState(bool on);
    bool isBeingDragged() const { return beingDragged; }
    void setBeingDragged(bool dragged);

    // Shows what the module's stored values hold now, redrawing only what changed.
    void refresh();

    // The beat of this module sounding now (from 1), or 0 when the module is not playing.
    void setPlayingBeat(int beat);
    bool isPlaying() const { return playingBeat > 0; }

    void paint(juce::Graphics&) override {}
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    bool carryOut(WindowCommand command, juce::Component& from) override;

private:
    int slot;
    const RawValues::Module values;
    // Every step of the module, shared by the controls below the wheel.
    const std::vector<RawValues::Beat> steps;
    // Which steps an edit of the chosen step's values goes to, for the controls above and below the step row.
    StepTargets stepTargets;
    BeatSelector beatSelector;
    RhythmDisplay rhythmDisplay;
    StepValues stepValues;
    StepLane stepLane;
    bool beingDragged = false;
    int playingBeat = 0;
    // The playing module's outline, stroked once for its size and the display's scale.
    juce::Path outline;
    float outlineScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BeatModule)
};
