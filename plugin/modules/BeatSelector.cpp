#include "modules/BeatSelector.h"

#include "engine/ParameterFamilies.h"
#include "engine/ParameterIds.h"
#include "modules/StoredValues.h"

#include <cmath>

namespace
{
// The row shows one step for each whole selected step.
float stepsShownFor(float selection)
{
    return std::floor(ParameterFamilies::selectionOfBeats.clamp(selection));
}
} // namespace

BeatSelector::BeatSelector(juce::AudioProcessorValueTreeState& parameters, int slot)
    : stepRow(parameters, 4, [this](int stepNumber) { chooseStep(stepNumber); })
{
    const auto stored = storedValuesOf(parameters);

    stepValues = RawValues::beats(stored, slot);

    baseNote = RawValues::find(stored, ParameterIds::midiNoteNumber);
    selection = RawValues::module(stored, slot).selectionOfBeats;
    sustainToggle = std::make_unique<sustain>(stepValues[0].sustain);
    stepModifier = std::make_unique<StepModifier>(1, baseNote, stepValues[0]);

    setComponentID("beatSelector");
    stepRow.setComponentID("stepRow");
    addAndMakeVisible(*sustainToggle);
    addAndMakeVisible(*stepModifier);
    addAndMakeVisible(stepRow);
    refresh();
}

BeatSelector::~BeatSelector() = default;

void BeatSelector::chooseStep(int stepNumber)
{
    const auto beat = static_cast<std::size_t>(stepNumber - 1);

    removeChildComponent(stepModifier.get());
    stepModifier = std::make_unique<StepModifier>(stepNumber, baseNote, stepValues[beat]);
    addAndMakeVisible(*stepModifier);

    removeChildComponent(sustainToggle.get());
    sustainToggle = std::make_unique<sustain>(stepValues[beat].sustain);
    addAndMakeVisible(*sustainToggle);

    repaint();
    resized();

    if (onStepChosen)
        onStepChosen(stepNumber);
}

void BeatSelector::updateRhythmSelection(float count)
{
    stepRow.updateRhythmBeatsAvailable(count);

    // The rebuilt row highlights step 1; the controls below must not go on editing a step it may not show.
    chooseStep(1);
}

void BeatSelector::refresh()
{
    const auto shown = stepsShownFor(selection->load());

    if (static_cast<float>(stepRow.getNumSteps()) != shown)
    {
        updateRhythmSelection(shown);
        return;
    }

    stepModifier->refresh();
    sustainToggle->refresh();
}

void BeatSelector::resized()
{
    sustainToggle->setBounds(0, 114, 178, 25);
    stepModifier->setBounds(0, 39, 178, 65);
    stepRow.setBounds(0, 0, 178, 35);
}
