/*
 * Turns the chosen step and the "all" switch into pointers to the values an edit must write. The
 * stored selection is read at each call, so a list made after it changes follows it.
 */
#include "modules/StepTargets.h"

#include "engine/ProjectSettings.h"
#include "modules/StepSelector.h"

StepTargets::StepTargets(const std::vector<RawValues::Beat>& moduleSteps, std::atomic<float>& moduleSelection)
    : steps(moduleSteps), selection(moduleSelection)
{
}

void StepTargets::choose(int stepNumber)
{
    chosenStep = juce::jlimit(1, ProjectSettings::numberOfBeatSlots, stepNumber);
}

std::atomic<float>& StepTargets::chosenValue(Member member) const
{
    return *(steps[static_cast<std::size_t>(chosenStep - 1)].*member);
}

std::vector<std::atomic<float>*> StepTargets::values(Member member) const
{
    // The chosen step comes first and counts even past the selection: step 6 chosen with 4
    // selected gives 6, 1, 2, 3, 4.
    std::vector<std::atomic<float>*> targets{&chosenValue(member)};
    if (!allStepsOn)
        return targets;

    const auto selected = static_cast<int>(StepSelector::stepsFor(selection.load()));
    for (int beat = 1; beat <= selected; ++beat)
        if (beat != chosenStep)
            targets.push_back(steps[static_cast<std::size_t>(beat - 1)].*member);
    return targets;
}
