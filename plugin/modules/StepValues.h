#pragma once

#include "look/DrawnButton.h"
#include "modules/StepTargets.h"
#include "modules/StepValueBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The row between a panel's wheel and its step row: the chosen step's velocity and note length, and the
// "all" switch, which makes each edit of the chosen step's values (these, its chance and its condition) go to
// every selected step of the module at once.
class StepValues : public juce::Component
{
public:
    // The targets outlive the row.
    explicit StepValues(StepTargets& targets);
    ~StepValues() override;

    // Shows the stored values of the chosen step.
    void refresh();

    bool editsAllSteps() const { return targets.allSteps(); }

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    StepTargets& targets;
    StepValueBox velocityBox;
    StepValueBox lengthBox;
    DrawnButton allSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepValues)
};
