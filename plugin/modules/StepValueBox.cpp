/*
 * Edits one value per step as a whole number of units, with a Scale supplying the conversions, the
 * text and the drag rates. Typing and dragging both end in storeUnits, which clamps, rounds and
 * hands the raw value to WindowEdits::store; refresh then reads the chosen step back into the
 * label. mouseDrag relies on mouseDown having recorded where each target started.
 */
#include "modules/StepValueBox.h"

#include "engine/ParameterFamilies.h"
#include "engine/qvMidiMessage.h"
#include "look/LabelStyle.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

#include <cmath>

namespace
{
constexpr float captionWidth = 26.0f;
constexpr int lengthUnitsPerStep = 1000;

int velocityUnits(float raw)
{
    return qvMidiMessage::velocityByte(ParameterFamilies::velocity.clamp(raw));
}

float velocityRaw(int units)
{
    return qvMidiMessage::velocityFor(units);
}

juce::String velocityText(int units)
{
    return units == 0 ? juce::String("0 rest") : juce::String(units);
}

int lengthUnits(float raw)
{
    // A stored length of 0.755 becomes 755 units, which lengthText shows as 75.5%.
    return juce::roundToInt(ParameterFamilies::noteLength.clamp(raw) *
                            static_cast<float>(lengthUnitsPerStep));
}

float lengthRaw(int units)
{
    return static_cast<float>(units) / static_cast<float>(lengthUnitsPerStep);
}

juce::String lengthText(int units)
{
    return juce::String(static_cast<double>(units) / 10.0) + "%";
}

int chanceUnits(float raw)
{
    return juce::roundToInt(ParameterFamilies::chance.clamp(raw));
}

float chanceRaw(int units)
{
    return static_cast<float>(units);
}

juce::String chanceText(int units)
{
    return juce::String(units) + "%";
}
} // namespace

// clang-format off
//                                              maximum             units          raw          text        typed  coarse fine
const StepValueBox::Scale StepValueBox::velocity{127,                velocityUnits, velocityRaw, velocityText, 1.0,  1.0,   0.2};
// Typing 75.5 gives 75.5 * 10 = 755 units; a pixel of drag moves 10 units (1 %), or 1 unit (0.1 %)
// with Shift.
const StepValueBox::Scale StepValueBox::length  {lengthUnitsPerStep, lengthUnits,   lengthRaw,   lengthText,   10.0, 10.0,  1.0};
const StepValueBox::Scale StepValueBox::chance  {100,                chanceUnits,   chanceRaw,   chanceText,   1.0,  1.0,   0.2};
// clang-format on

StepValueBox::StepValueBox(const juce::String& captionText, const Scale& valueScale,
                           const StepTargets& stepTargets, StepTargets::Member stepMember)
    : caption(captionText), scale(valueScale), targets(stepTargets), member(stepMember)
{
    valueLabel.setFont(juce::Font(12.0f, juce::Font::plain));
    valueLabel.setJustificationType(juce::Justification::centred);
    valueLabel.setBorderSize({});
    valueLabel.setColour(juce::Label::textColourId, Palette::ink);
    valueLabel.setColour(juce::Label::textWhenEditingColourId, Palette::ink);
    valueLabel.setColour(juce::Label::outlineWhenEditingColourId, Palette::white);
    LabelStyle::typedOnClick(valueLabel, juce::Justification::centred);

    // A typed number is clamped into the parameter's range and shown as stored.
    valueLabel.onTextChange = [this]
    {
        // Text that doesn't start with a number reads as 0, and what follows the number is
        // ignored, so "50%" reads as 50.
        const auto typed = valueLabel.getText().getDoubleValue() * scale.unitsPerTypedNumber;
        for (auto* value : targets.values(member))
            storeUnits(*value, typed);
        refresh();
    };

    valueLabel.setComponentID("value");
    // The label takes the presses that land on it, so the box listens to it for its own mouseDown
    // and mouseDrag. With false, the label's children, such as its open text editor, are left out.
    valueLabel.addMouseListener(this, false);
    addAndMakeVisible(valueLabel);
}

StepValueBox::~StepValueBox()
{
    valueLabel.removeMouseListener(this);
}

void StepValueBox::storeUnits(std::atomic<float>& value, double units)
{
    // Not a number, or out of range, ends at the nearest end of the range.
    const auto clamped = units >= 0.0 ? juce::jmin(units, static_cast<double>(scale.maximum)) : 0.0;
    // Rounding comes after the clamp, so a huge typed number can't overflow the int.
    WindowEdits::store(*this, value, scale.rawOf(juce::roundToInt(clamped)));
}

void StepValueBox::refresh()
{
    const auto units = scale.unitsOf(targets.chosenValue(member).load());
    shown.show(valueLabel, {static_cast<float>(units)}, [this, units] { return scale.text(units); });
}

void StepValueBox::mouseDown(const juce::MouseEvent& event)
{
    // The targets are fixed at the press: choosing another step or switching "all" during a drag
    // doesn't redirect it.
    dragStart.clear();
    for (auto* value : targets.values(member))
        dragStart.emplace_back(value, scale.unitsOf(value->load()));
    dragUnits = 0.0;
    // Events come from the label as well as the box, so y is always taken relative to the box.
    lastDragY = event.getEventRelativeTo(this).position.y;
}

void StepValueBox::mouseDrag(const juce::MouseEvent& event)
{
    // While the text is open, a drag belongs to the editor. Small movements within a click are
    // skipped too, but lastDragY stays put, so they count once the drag begins.
    if (valueLabel.isBeingEdited() || !event.mouseWasDraggedSinceMouseDown())
        return;

    // Up raises the value; Shift makes each pixel count for less, from wherever the drag has got to.
    const auto y = event.getEventRelativeTo(this).position.y;
    // y grows downwards, so moving up adds. For velocity, 10 pixels up and then 10 more with Shift
    // make 10 + 2 = 12 units.
    dragUnits += static_cast<double>(lastDragY - y) *
                 (event.mods.isShiftDown() ? scale.unitsPerPixelFine : scale.unitsPerPixel);
    lastDragY = y;

    // Each value is worked out from its start and the unclamped total, so differences between
    // steps survive hitting the limit: 120 and 60 dragged up by 20 store 127 and 80, and dragging
    // back down by 20 restores 120 and 60.
    for (const auto& [value, start] : dragStart)
        storeUnits(*value, static_cast<double>(start) + dragUnits);
    refresh();
}

void StepValueBox::paint(juce::Graphics& g)
{
    g.setColour(Palette::white);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
    g.setColour(Palette::ink);
    g.setFont(juce::Font(10.0f, juce::Font::bold));
    g.drawText(caption, getLocalBounds().toFloat().withWidth(captionWidth), juce::Justification::centred);
}

void StepValueBox::resized()
{
    valueLabel.setBounds(
        getLocalBounds().withTrimmedLeft(static_cast<int>(captionWidth)).withTrimmedRight(3));
}
