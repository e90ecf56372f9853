#pragma once

#include "Step.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The row of numbered step buttons under the wheel; exactly one is highlighted.
class StepSelector : public juce::Component
{
public:
    StepSelector(juce::AudioProcessorValueTreeState& parameters, int numberOfSteps,
                 std::function<void(int)> stepChosen);
    ~StepSelector() override;

    void generateSteps(float numberOfSteps);
    void updateRhythmBeatsAvailable(float numberOfSteps) { generateSteps(numberOfSteps); }

    int getNumSteps() const { return static_cast<int>(steps.size()); }
    Step& getStep(int number) { return *steps[static_cast<std::size_t>(number - 1)]; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void stepClicked(Step* clicked, int number);

    std::vector<std::unique_ptr<Step, std::default_delete<Step>>> steps;
    std::function<void(int)> selectionCallback;
    juce::Rectangle<float> background;
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepSelector)
};
