#include "modules/StepValues.h"

#include "engine/ProjectSettings.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/StepSelector.h"
#include "modules/StoredValues.h"

namespace
{
const juce::Rectangle<float> switchArea{0.0f, 0.0f, 30.0f, 20.0f};
} // namespace

StepValues::StepValues(juce::AudioProcessorValueTreeState& parameters, int slot,
                       const std::vector<RawValues::Beat>& moduleSteps)
    : steps(moduleSteps), selection(RawValues::module(storedValuesOf(parameters), slot).selectionOfBeats),
      velocityBox("VEL", StepValueBox::velocity, chosenOf(&RawValues::Beat::velocity),
                  targetsOf(&RawValues::Beat::velocity)),
      lengthBox("LEN", StepValueBox::length, chosenOf(&RawValues::Beat::noteLength),
                targetsOf(&RawValues::Beat::noteLength)),
      allSwitch(switchArea, 5.0f, DrawnButton::artwork({ArtworkPaths::allCaption}),
                {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    setComponentID("stepValues");
    velocityBox.setComponentID("velocity");
    lengthBox.setComponentID("length");
    allSwitch.setComponentID("allSteps");
    allSwitch.setTooltip("Velocity and length edits go to every selected step");
    allSwitch.onClick = [this]
    {
        allSteps = !allSteps;
        allSwitch.showOn(allSteps);
    };

    addAndMakeVisible(velocityBox);
    addAndMakeVisible(lengthBox);
    addAndMakeVisible(allSwitch);
    refresh();
}

StepValues::~StepValues() = default;

StepValueBox::Chosen StepValues::chosenOf(Member member)
{
    return [this, member]() -> std::atomic<float>&
    { return *(steps[static_cast<std::size_t>(chosenStep - 1)].*member); };
}

// The chosen step, and with "all" on the module's other selected steps.
StepValueBox::Targets StepValues::targetsOf(Member member)
{
    return [this, member]
    {
        std::vector<std::atomic<float>*> targets{steps[static_cast<std::size_t>(chosenStep - 1)].*member};
        if (!allSteps)
            return targets;

        const auto selected = static_cast<int>(StepSelector::stepsFor(selection->load()));
        for (int beat = 1; beat <= selected; ++beat)
            if (beat != chosenStep)
                targets.push_back(steps[static_cast<std::size_t>(beat - 1)].*member);
        return targets;
    };
}

void StepValues::showStep(int stepNumber)
{
    chosenStep = juce::jlimit(1, ProjectSettings::numberOfBeatSlots, stepNumber);
    refresh();
}

void StepValues::refresh()
{
    velocityBox.refresh();
    lengthBox.refresh();
}

void StepValues::resized()
{
    velocityBox.setBounds(0, 0, 71, 20);
    lengthBox.setBounds(75, 0, 71, 20);
    allSwitch.setBounds(148, 0, 30, 20);
}
