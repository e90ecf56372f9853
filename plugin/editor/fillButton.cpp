/*
 * Drives the fill parameter from the mouse, in a gesture that the press opens. A plain press
 * leaves it open until mouseUp() or the destructor puts the earlier state back and ends it; a
 * Shift press flips the state and ends it at once. `held` is set for the plain press alone, so no
 * gesture is ended twice.
 */
#include "editor/fillButton.h"

#include "engine/ParameterIds.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"

fillButton::fillButton(juce::AudioProcessorValueTreeState& state)
    : DrawnButton({0.0f, 0.0f, 36.0f, 25.0f}, 5.0f, artwork({ArtworkPaths::fillCaption}),
                  {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink}),
      parameter(*state.getParameter(ParameterIds::fill)),
      value(*state.getRawParameterValue(ParameterIds::fill))
{
    setTitle("Fill");
    setTooltip("Fill while held; Shift-click to latch it on or off");
    refresh();
}

fillButton::~fillButton()
{
    // A window closed while the switch is held lets go of it.
    if (!held)
        return;
    parameter.setValueNotifyingHost(onBeforePress ? 1.0f : 0.0f);
    parameter.endChangeGesture();
}

void fillButton::refresh()
{
    showOn(value.load() != 0.0f);
}

void fillButton::setFill(bool on)
{
    parameter.setValueNotifyingHost(on ? 1.0f : 0.0f);
    refresh();
}

void fillButton::mouseDown(const juce::MouseEvent& event)
{
    DrawnButton::mouseDown(event);
    parameter.beginChangeGesture();

    if (event.mods.isShiftDown())
    {
        setFill(value.load() == 0.0f);
        parameter.endChangeGesture();
        return;
    }

    held = true;
    // Read before setFill(true) overwrites it: a press while fill is latched on leaves it on after
    // the release.
    onBeforePress = value.load() != 0.0f;
    setFill(true);
}

void fillButton::mouseUp(const juce::MouseEvent& event)
{
    DrawnButton::mouseUp(event);

    if (!held)
        return;

    held = false;
    setFill(onBeforePress);
    parameter.endChangeGesture();
}
