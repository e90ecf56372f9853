/*
 * Keeps the controls of one chosen step in line with the step row. Each choice, from a click or a
 * rebuilt row, goes through chooseStep, which moves the shared targets, refreshes the boxes that
 * read them, replaces the two controls bound to a single step and then calls onStepChosen. refresh
 * either rebuilds the row or updates the controls in place.
 */
#include "modules/BeatSelector.h"

#include "engine/ParameterIds.h"
#include "modules/StoredValues.h"

BeatSelector::BeatSelector(juce::AudioProcessorValueTreeState& parameters, int slot,
                           const std::vector<RawValues::Beat>& steps, StepTargets& stepTargets)
    : stepRow(4, [this](int stepNumber) { chooseStep(stepNumber); }), stepValues(steps), targets(stepTargets),
      chanceBox("CHN", StepValueBox::chance, stepTargets, &RawValues::Beat::chance),
      conditionChoice(stepTargets)
{
    const auto stored = storedValuesOf(parameters);

    baseNote = RawValues::find(stored, ParameterIds::midiNoteNumber);
    selection = RawValues::module(stored, slot).selectionOfBeats;
    // Both controls start on step 1, entry 0, so the steps must not be empty.
    sustainToggle = std::make_unique<sustain>(stepValues[0].sustain);
    stepModifier = std::make_unique<StepModifier>(1, baseNote, stepValues[0]);

    setComponentID("beatSelector");
    stepRow.setComponentID("stepRow");
    chanceBox.setComponentID("chance");
    conditionChoice.setComponentID("condition");
    addAndMakeVisible(chanceBox);
    addAndMakeVisible(conditionChoice);
    addAndMakeVisible(*sustainToggle);
    addAndMakeVisible(*stepModifier);
    addAndMakeVisible(stepRow);
    refresh();
}

BeatSelector::~BeatSelector() = default;

void BeatSelector::chooseStep(int stepNumber)
{
    // Step numbers count from 1 and entries from 0: step 5 uses entry 4.
    const auto beat = static_cast<std::size_t>(stepNumber - 1);
    // Must come before the two refreshes, as both boxes read the chosen step through the targets.
    targets.choose(stepNumber);
    chanceBox.refresh();
    conditionChoice.refresh();

    removeChildComponent(stepModifier.get());
    stepModifier = std::make_unique<StepModifier>(stepNumber, baseNote, stepValues[beat]);
    addAndMakeVisible(*stepModifier);

    removeChildComponent(sustainToggle.get());
    sustainToggle = std::make_unique<sustain>(stepValues[beat].sustain);
    addAndMakeVisible(*sustainToggle);

    repaint();
    // The new controls have empty bounds until they are laid out, and the selector's own size has
    // not changed to cause it.
    resized();

    if (onStepChosen)
        onStepChosen();
}

void BeatSelector::updateRhythmSelection(float count)
{
    stepRow.updateRhythmBeatsAvailable(count);

    // The rebuilt row highlights step 1; the controls below must not go on editing a step it may not show.
    chooseStep(1);
}

void BeatSelector::refresh()
{
    const auto shown = StepSelector::stepsFor(selection->load());

    // Rebuilds only for a different length, because a rebuild moves the choice back to step 1.
    if (static_cast<float>(stepRow.getNumSteps()) != shown)
    {
        updateRhythmSelection(shown);
        return;
    }

    stepModifier->refresh();
    chanceBox.refresh();
    conditionChoice.refresh();
    sustainToggle->refresh();
}

void BeatSelector::resized()
{
    stepRow.setBounds(0, 0, 178, 35);
    stepModifier->setBounds(0, 38, 178, 65);
    chanceBox.setBounds(0, 106, 87, 20);
    conditionChoice.setBounds(91, 106, 87, 20);
    sustainToggle->setBounds(0, 129, 178, 22);
}
