/*
 * Keeps a unit triangle, turned once at construction, and stretches a copy to the button's size at
 * each paint.
 */
#include "modules/PageArrow.h"

#include "look/Palette.h"

PageArrow::PageArrow(const juce::String& name, float turns) : juce::Button(name)
{
    triangle.addTriangle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // Turns about the unit square's centre: 0.25 points down.
    triangle.applyTransform(
        juce::AffineTransform::rotation(juce::MathConstants<float>::twoPi * turns, 0.5f, 0.5f));
}

PageArrow::~PageArrow() = default;

void PageArrow::paintButton(juce::Graphics& g, bool, bool down)
{
    // A press moves the triangle one pixel right and down and halves its shadow, so it seems to
    // sink; the 3 pixels held back leave room for the move.
    const auto offset = down ? 1.0f : 0.0f;
    auto shape = triangle;
    shape.applyTransform(triangle.getTransformToScaleToFit(offset, offset,
                                                           static_cast<float>(getWidth()) - 3.0f,
                                                           static_cast<float>(getHeight()) - 3.0f, false));

    if (!isEnabled())
    {
        g.setColour(Palette::disabledInk);
        g.fillPath(shape);
        return;
    }

    juce::DropShadow(Palette::black.withAlpha(0.3f), down ? 2 : 4, {}).drawForPath(g, shape);
    g.setColour(Palette::ink);
    g.fillPath(shape);
}
