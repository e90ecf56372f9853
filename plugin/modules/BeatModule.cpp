#include "modules/BeatModule.h"

#include "engine/ParameterIds.h"
#include "look/Palette.h"
#include "modules/StoredValues.h"
#include "modules/WindowEdits.h"

namespace
{
// The playing module's outline, its rounded corners and its anti-aliased edges lie within this far of the
// panel's edges.
constexpr int outlineStrip = 11;
} // namespace

BeatModule::BeatModule(juce::AudioProcessorValueTreeState& parameters, int moduleSlot)
    : slot(moduleSlot), steps(RawValues::beats(storedValuesOf(parameters), moduleSlot)),
      beatSelector(parameters, moduleSlot, steps), stepValues(parameters, moduleSlot, steps),
      stepLane(steps, beatSelector.getStepRow()),
      moduleCount(RawValues::find(storedValuesOf(parameters), ParameterIds::numberOfModules)),
      turnedOn(RawValues::module(storedValuesOf(parameters), moduleSlot).moduleTurnedOn)
{
    rhythmDisplay = std::make_unique<RhythmDisplay>(
        parameters, slot, [this](float count) { beatSelector.updateRhythmSelection(count); },
        [this] { deleteRhythm(); },
        [this]
        {
            if (onCopyRequested)
                onCopyRequested();
        });

    setComponentID("module" + juce::String(slot));
    addAndMakeVisible(beatSelector);
    addAndMakeVisible(*rhythmDisplay);
    addAndMakeVisible(stepValues);
    addAndMakeVisible(stepLane);
    beatSelector.onStepChosen = [this](int stepNumber)
    {
        stepValues.showStep(stepNumber);
        stepLane.refresh();
    };
    beatSelector.getStepRow().onLaidOut = [this] { stepLane.refresh(); };
    refresh();
}

BeatModule::~BeatModule() = default;

void BeatModule::setModuleOnState(bool on)
{
    WindowEdits::store(*this, *turnedOn, on ? 1.0f : 0.0f);
}

void BeatModule::refresh()
{
    rhythmDisplay->getWheel().refresh();
    beatSelector.refresh();
    stepValues.refresh();
    stepLane.refresh();
}

void BeatModule::setPlayingBeat(int beat)
{
    if (beat == playingBeat)
        return;

    // Only the outline's strips along the edges change.
    if ((beat > 0) != (playingBeat > 0))
    {
        const auto bounds = getLocalBounds();
        repaint(bounds.withHeight(outlineStrip));
        repaint(bounds.withTop(bounds.getBottom() - outlineStrip));
        repaint(bounds.withWidth(outlineStrip));
        repaint(bounds.withLeft(bounds.getRight() - outlineStrip));
    }

    playingBeat = beat;
    rhythmDisplay->getWheel().setPlayingBeat(beat);
    beatSelector.getStepRow().setPlayingStep(beat);
}

// The playing module wears a thin outline in the playhead colour; otherwise the panel draws nothing.
void BeatModule::paintOverChildren(juce::Graphics& g)
{
    // A repaint inside the strips (the playhead moving on) leaves the outline as it is.
    if (playingBeat == 0 || getLocalBounds().reduced(outlineStrip).contains(g.getClipBounds()))
        return;

    g.setColour(Palette::playhead.withAlpha(0.7f));
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), 8.0f, 2.0f);
}

void BeatModule::resized()
{
    rhythmDisplay->setBounds(0, 0, 193, 223);
    beatSelector.setBounds(7, 220, 178, 139);
    stepValues.setBounds(7, 197, 178, 20);
    stepLane.setBounds(7, 362, 178, 18);
}

void BeatModule::deleteRhythm()
{
    if (moduleCount->load() <= 1.0f)
        return;

    WindowEdits::store(*this, *turnedOn, 0.0f);
    WindowEdits::store(*this, *moduleCount, moduleCount->load() - 1.0f);

    if (onDeleted)
        onDeleted();
}
