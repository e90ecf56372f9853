#include "modules/BeatModule.h"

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
    : slot(moduleSlot), values(RawValues::module(storedValuesOf(parameters), moduleSlot)),
      steps(RawValues::beats(storedValuesOf(parameters), moduleSlot)),
      stepTargets(steps, *values.selectionOfBeats), beatSelector(parameters, moduleSlot, steps, stepTargets),
      rhythmDisplay(parameters, moduleSlot), stepValues(stepTargets),
      stepLane(steps, beatSelector.getStepRow())
{
    setComponentID("module" + juce::String(slot));
    addAndMakeVisible(beatSelector);
    addAndMakeVisible(rhythmDisplay);
    addAndMakeVisible(stepValues);
    addAndMakeVisible(stepLane);
    beatSelector.onStepChosen = [this]
    {
        stepValues.refresh();
        stepLane.refresh();
    };
    beatSelector.getStepRow().onLaidOut = [this] { stepLane.refresh(); };
    refresh();
}

BeatModule::~BeatModule() = default;

void BeatModule::setModuleOnState(bool on)
{
    WindowEdits::store(*this, *values.moduleTurnedOn, on ? 1.0f : 0.0f);
}

// A panel taken by the mouse may be dragged over the others, which then show around its wheel.
void BeatModule::setBeingDragged(bool dragged)
{
    beingDragged = dragged;
    rhythmDisplay.getWheel().standOnGround(!dragged);
}

void BeatModule::refresh()
{
    rhythmDisplay.getWheel().refresh();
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
    rhythmDisplay.getWheel().setPlayingBeat(beat);
    beatSelector.getStepRow().setPlayingStep(beat);
}

// The playing module wears a thin outline in the playhead colour; otherwise the panel draws nothing.
void BeatModule::paintOverChildren(juce::Graphics& g)
{
    if (playingBeat == 0)
        return;

    // Only the outline's strips are drawn: a playhead step inside them leaves the outline as it is.
    g.excludeClipRegion(getLocalBounds().reduced(outlineStrip));
    if (g.isClipEmpty())
        return;

    // Stroked once for the panel's size, as finely as Graphics strokes it for the display's scale.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (outline.isEmpty() || scale != outlineScale)
    {
        juce::Path edge;
        edge.addRoundedRectangle(getLocalBounds().toFloat().reduced(1.0f), 8.0f);
        outline.clear();
        juce::PathStrokeType(2.0f).createStrokedPath(outline, edge, {}, scale);
        outlineScale = scale;
    }
    g.setColour(Palette::playhead.withAlpha(0.7f));
    g.fillPath(outline);
}

void BeatModule::resized()
{
    outline.clear();
    rhythmDisplay.setBounds(0, 0, 193, 223);
    beatSelector.setBounds(7, 220, 178, 151);
    stepValues.setBounds(7, 197, 178, 20);
    stepLane.setBounds(7, 374, 178, 16);
}

bool BeatModule::carryOut(WindowCommand command, juce::Component&)
{
    if (command != WindowCommand::rebuildStepRow)
        return false;

    beatSelector.updateRhythmSelection(values.selectionOfBeats->load());
    return true;
}
