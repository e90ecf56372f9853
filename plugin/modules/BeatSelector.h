#pragma once

#include "modules/ConditionChoice.h"
#include "modules/StepModifier.h"
#include "modules/StepSelector.h"
#include "modules/StepTargets.h"
#include "modules/StepValueBox.h"
#include "modules/sustain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The lower half of a module panel: the step row, and the chosen step's modifier, chance, condition and
// sustain switch. Choosing a step chooses it for the targets the panel's value boxes share.
class BeatSelector : public juce::Component
{
public:
    // `steps` holds every step of the module slot; it and the targets outlive the selector.
    BeatSelector(juce::AudioProcessorValueTreeState& parameters, int slot,
                 const std::vector<RawValues::Beat>& steps, StepTargets& targets);
    ~BeatSelector() override;

    // Rebuilds the step row with that many steps; the controls below follow its highlighted step 1.
    void updateRhythmSelection(float count);

    // Follows the stored selection and the chosen step's values.
    void refresh();

    StepSelector& getStepRow() { return stepRow; }

    // Told of each step chosen, whether by a click or by a rebuilt row.
    std::function<void()> onStepChosen;

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    void chooseStep(int stepNumber);

    StepSelector stepRow;
    const std::vector<RawValues::Beat>& stepValues;
    StepTargets& targets;
    StepValueBox chanceBox;
    ConditionChoice conditionChoice;
    std::atomic<float>* baseNote;
    std::atomic<float>* selection;
    std::unique_ptr<sustain> sustainToggle;
    std::unique_ptr<StepModifier> stepModifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BeatSelector)
};
