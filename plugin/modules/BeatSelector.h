#pragma once

#include "modules/StepModifier.h"
#include "modules/StepSelector.h"
#include "modules/sustain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The lower half of a module panel: the step row, and the step modifier and sustain switch of the chosen
// step.
class BeatSelector : public juce::Component
{
public:
    // `steps` holds every step of the module slot and outlives the selector.
    BeatSelector(juce::AudioProcessorValueTreeState& parameters, int slot,
                 const std::vector<RawValues::Beat>& steps);
    ~BeatSelector() override;

    // Rebuilds the step row with that many steps; the controls below follow its highlighted step 1.
    void updateRhythmSelection(float count);

    // Follows the stored selection and the chosen step's values.
    void refresh();

    StepSelector& getStepRow() { return stepRow; }

    // Told the number of each step chosen (from 1), whether by a click or by a rebuilt row.
    std::function<void(int)> onStepChosen;

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    void chooseStep(int stepNumber);

    StepSelector stepRow;
    const std::vector<RawValues::Beat>& stepValues;
    std::atomic<float>* baseNote;
    std::atomic<float>* selection;
    std::unique_ptr<sustain> sustainToggle;
    std::unique_ptr<StepModifier> stepModifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BeatSelector)
};
