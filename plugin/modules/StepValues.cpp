/*
 * Puts a velocity box, a length box and an "all" switch in one row over a shared StepTargets. The
 * switch changes only the flag in the targets; the boxes ask the same targets at the next typed
 * value or press, so nothing passes between them.
 */
#include "modules/StepValues.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

namespace
{
const juce::Rectangle<float> switchArea{0.0f, 0.0f, 30.0f, 20.0f};
} // namespace

// The targets member is declared before the boxes, so it is bound by the time they receive it.
StepValues::StepValues(StepTargets& stepTargets)
    : targets(stepTargets), velocityBox("VEL", StepValueBox::velocity, targets, &RawValues::Beat::velocity),
      lengthBox("LEN", StepValueBox::length, targets, &RawValues::Beat::noteLength),
      allSwitch(switchArea, 5.0f, DrawnButton::artwork({ArtworkPaths::allCaption}),
                {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    setComponentID("stepValues");
    velocityBox.setComponentID("velocity");
    lengthBox.setComponentID("length");
    allSwitch.setComponentID("allSteps");
    allSwitch.setTooltip("Velocity, length, chance and condition edits go to every selected step");
    allSwitch.onClick = [this]
    {
        targets.setAllSteps(!targets.allSteps());
        allSwitch.showOn(targets.allSteps());
    };

    addAndMakeVisible(velocityBox);
    addAndMakeVisible(lengthBox);
    addAndMakeVisible(allSwitch);
    refresh();
}

StepValues::~StepValues() = default;

void StepValues::refresh()
{
    velocityBox.refresh();
    lengthBox.refresh();
}

void StepValues::resized()
{
    // The row fills 178 pixels: 71, a gap of 4, 71, a gap of 2, and 30 for the switch.
    velocityBox.setBounds(0, 0, 71, 20);
    lengthBox.setBounds(75, 0, 71, 20);
    allSwitch.setBounds(148, 0, 30, 20);
}
