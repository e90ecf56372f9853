#pragma once

#include "engine/RawValues.h"
#include "look/DrawnButton.h"
#include "modules/StepValueBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The row between a panel's wheel and its step row: the chosen step's velocity and note length, and the
// "all" switch, which makes each edit of them go to every selected step of the module at once.
class StepValues : public juce::Component
{
public:
    // `steps` holds every step of the module slot and outlives the row.
    StepValues(juce::AudioProcessorValueTreeState& parameters, int slot,
               const std::vector<RawValues::Beat>& steps);
    ~StepValues() override;

    // The step whose values are shown (from 1), as the step row chose it.
    void showStep(int stepNumber);

    // Shows the stored values of the chosen step.
    void refresh();

    bool editsAllSteps() const { return allSteps; }

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    using Member = std::atomic<float>* RawValues::Beat::*;
    StepValueBox::Chosen chosenOf(Member member);
    StepValueBox::Targets targetsOf(Member member);

    const std::vector<RawValues::Beat>& steps;
    std::atomic<float>* selection;
    int chosenStep = 1;
    bool allSteps = false;
    StepValueBox velocityBox;
    StepValueBox lengthBox;
    DrawnButton allSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepValues)
};
