/*
 * Turns path strings into glyphs and paints a button from them. paintButton asks showsOn whether
 * the button counts as on, ButtonLook picks the state, and the matching state method hands its
 * fill colour back to ButtonLook::draw. Background, corner, glyphs and glyph colour are shared, so
 * the states differ in fill alone.
 */
#include "look/DrawnButton.h"

#include "look/ButtonLook.h"

DrawnButton::DrawnButton(juce::Rectangle<float> backgroundArea, float corner,
                         std::vector<juce::Path> glyphPaths, Colours buttonColours)
    : juce::Button({}), background(backgroundArea), cornerSize(corner), glyphs(std::move(glyphPaths)),
      colours(buttonColours)
{
}

std::vector<juce::Path> DrawnButton::artwork(std::initializer_list<const char*> pathStrings)
{
    std::vector<juce::Path> paths;
    for (const auto* pathString : pathStrings)
        paths.emplace_back().restoreFromString(pathString);
    return paths;
}

juce::Path DrawnButton::fittedGlyph(const char* pathString, juce::Rectangle<float> area)
{
    juce::Path path;
    path.restoreFromString(pathString);
    // One factor scales both directions: a 10 by 20 glyph in a 40 by 40 area becomes 20 by 40.
    path.applyTransform(path.getTransformToScaleToFit(area, true));
    return path;
}

void DrawnButton::showOn(bool on)
{
    // Repeating the current value costs no repaint.
    if (alsoOn == on)
        return;

    alsoOn = on;
    repaint();
}

DrawnButton::~DrawnButton() = default;

void DrawnButton::OnState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.on, colours.glyph, glyphs);
}

void DrawnButton::HoverState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.hover, colours.glyph, glyphs);
}

void DrawnButton::OffState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.off, colours.glyph, glyphs);
}

void DrawnButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    ButtonLook::paint(*this, g, showsOn(down), highlighted);
}
