#include "modules/BeatSelector.h"

#include "engine/ParameterIds.h"
#include "modules/StoredValues.h"

BeatSelector::BeatSelector(juce::AudioProcessorValueTreeState& parameters, int slot,
                           const std::vector<RawValues::Beat>& steps)
    : stepRow(4, [this](int stepNumber) { chooseStep(stepNumber); }), stepValues(steps)
{
    const auto stored = storedValuesOf(parameters);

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
    const auto shown = StepSelector::stepsFor(selection->load());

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
