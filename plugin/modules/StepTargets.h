#pragma once

#include "engine/RawValues.h"

#include <atomic>
#include <vector>

// Which steps an edit of the chosen step's values goes to: the chosen step, and with "all" on every other
// selected step of the module as well (not those past the selection). Shared by the value boxes above the
// step row and the chance and condition below it.
class StepTargets
{
public:
    using Member = std::atomic<float>* RawValues::Beat::*;

    // `steps` holds every step of the module slot and outlives the targets.
    StepTargets(const std::vector<RawValues::Beat>& steps, std::atomic<float>& selection);

    // The step whose values are shown and edited (from 1).
    void choose(int stepNumber);
    int chosen() const { return chosenStep; }

    void setAllSteps(bool all) { allStepsOn = all; }
    bool allSteps() const { return allStepsOn; }

    std::atomic<float>& chosenValue(Member member) const;
    std::vector<std::atomic<float>*> values(Member member) const;

private:
    const std::vector<RawValues::Beat>& steps;
    std::atomic<float>& selection;
    int chosenStep = 1;
    bool allStepsOn = false;
};
