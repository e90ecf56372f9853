#include "BeatSelector.h"

#include "ParameterIds.h"
#include "ProjectSettings.h"

namespace
{
// The slot as the framework writes a float: whole numbers without a decimal point.
std::string idOf(const std::string& base, float slot, int beat)
{
    return (juce::String(base) + juce::String(slot) + "B" + juce::String(beat)).toStdString();
}
} // namespace

BeatSelector::BeatSelector(juce::AudioProcessorValueTreeState& parameters, float slot)
    : stepRow(parameters, 4, [this](int stepNumber) { chooseStep(stepNumber); })
{
    for (int beat = 1; beat <= ProjectSettings::numberOfBeatSlots; ++beat)
    {
        sustainValues.push_back(parameters.getRawParameterValue(idOf(ParameterIds::sustain, slot, beat)));
        semitoneValues.push_back(parameters.getRawParameterValue(idOf(ParameterIds::semitone, slot, beat)));
    }

    baseNote = parameters.getRawParameterValue(ParameterIds::midiNoteNumber);
    sustainToggle = std::make_unique<sustain>(sustainValues[0]);
    stepModifier = std::make_unique<StepModifier>(1, baseNote, semitoneValues[0]);

    addAndMakeVisible(*sustainToggle);
    addAndMakeVisible(*stepModifier);
    addAndMakeVisible(stepRow);
}

BeatSelector::~BeatSelector() = default;

void BeatSelector::chooseStep(int stepNumber)
{
    const auto beat = static_cast<std::size_t>(stepNumber - 1);

    removeChildComponent(stepModifier.get());
    stepModifier = std::make_unique<StepModifier>(stepNumber, baseNote, semitoneValues[beat]);
    addAndMakeVisible(*stepModifier);

    removeChildComponent(sustainToggle.get());
    sustainToggle = std::make_unique<sustain>(sustainValues[beat]);
    addAndMakeVisible(*sustainToggle);

    repaint();
    resized();
}

void BeatSelector::updateRhythmSelection(float count)
{
    stepRow.updateRhythmBeatsAvailable(count);

    // The rebuilt row highlights step 1; the controls below must not go on editing a step it may not show.
    chooseStep(1);
}

void BeatSelector::resized()
{
    sustainToggle->setBounds(0, 114, 178, 25);
    stepModifier->setBounds(0, 39, 178, 65);
    stepRow.setBounds(0, 0, 178, 35);
}
