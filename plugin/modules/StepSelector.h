#pragma once

#include "modules/PageArrow.h"
#include "modules/Step.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The row of numbered step buttons under the wheel; exactly one is highlighted. Up to eight steps share the
// row; more are shown six at a time, paged with the arrows at the row's ends.
class StepSelector : public juce::Component
{
public:
    StepSelector(int numberOfSteps, std::function<void(int)> stepChosen);
    ~StepSelector() override;

    void generateSteps(float numberOfSteps);
    void updateRhythmBeatsAvailable(float numberOfSteps) { generateSteps(numberOfSteps); }

    // The steps a module's stored selection shows: one for each whole selected step.
    static float stepsFor(float selection);

    int getNumSteps() const { return static_cast<int>(steps.size()); }
    Step& getStep(int number) { return *steps[static_cast<std::size_t>(number - 1)]; }

    // Marks the step sounding now (from 1), or none (0).
    void setPlayingStep(int number);
    // What the playhead moving from one step to another draws again.
    juce::Rectangle<int> playheadArea(int from, int to) const;

    static constexpr int stepsPerPage = 6;
    int getPage() const { return page; }
    void showPage(int newPage);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Called whenever the row has placed its steps (a new count, a page turned).
    std::function<void()> onLaidOut;

private:
    void stepClicked(Step* clicked, int number);

    bool isPaged() const { return steps.size() > 8; }
    int lastPage() const;

    std::vector<std::unique_ptr<Step, std::default_delete<Step>>> steps;
    PageArrow previousPage;
    PageArrow nextPage;
    int page = 0;
    int playingStep = 0; // from 1, 0 for none
    std::function<void(int)> selectionCallback;
    juce::Rectangle<float> background;
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepSelector)
};
