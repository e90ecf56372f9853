/*
 * Draws a button as a rounded background with glyphs on top. The glyph paths are parsed once, in
 * the constructor, and every paint reuses them; the on, hover and off states differ only in
 * background colour.
 */
#include "MenuButton.h"

#include "ButtonLook.h"

namespace
{
constexpr float cornerSize = 5.0f;
} // namespace

MenuButton::MenuButton(float backgroundWidth, std::initializer_list<const char*> artwork,
                       Colours buttonColours)
    : juce::Button({}), background(0.0f, 0.0f, backgroundWidth, 25.0f), colours(buttonColours)
{
    for (const auto* pathString : artwork)
        glyphs.emplace_back().restoreFromString(pathString);
}

MenuButton::~MenuButton() = default;

void MenuButton::OnState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.on, colours.glyph, glyphs);
}

void MenuButton::HoverState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.hover, colours.glyph, glyphs);
}

void MenuButton::OffState(juce::Graphics& g)
{
    ButtonLook::draw(g, background, cornerSize, colours.off, colours.glyph, glyphs);
}

void MenuButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // The on look follows showsOn(down), not the raw mouse state.
    ButtonLook::paint(*this, g, showsOn(down), highlighted);
}
