#include "GlyphButton.h"

#include "ButtonLook.h"
#include "Palette.h"

namespace
{
const juce::Rectangle<float> buttonArea{0.812683f, 0.749756f, 44.5f, 15.0f};
constexpr float cornerSize = 2.5f;
} // namespace

GlyphButton::GlyphButton(const juce::Path& glyph, std::function<void()> clicked)
    : juce::Button({}), hoverArea(buttonArea), pressedArea(buttonArea), normalArea(buttonArea),
      hoverGlyph(glyph), pressedGlyph(glyph), normalGlyph(glyph), hoverColour(Palette::hoverGreen),
      glyphColour(Palette::ink), pressedColour(Palette::selectionGreen), normalColour(Palette::white)
{
    onClick = std::move(clicked);
}

GlyphButton::~GlyphButton() = default;

void GlyphButton::OnState(juce::Graphics& g)
{
    ButtonLook::draw(g, pressedArea, cornerSize, pressedColour, glyphColour, {&pressedGlyph});
}

void GlyphButton::HoverState(juce::Graphics& g)
{
    ButtonLook::draw(g, hoverArea, cornerSize, hoverColour, glyphColour, {&hoverGlyph});
}

void GlyphButton::OffState(juce::Graphics& g)
{
    ButtonLook::draw(g, normalArea, cornerSize, normalColour, glyphColour, {&normalGlyph});
}

void GlyphButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    ButtonLook::paint(*this, g, down, highlighted);
}
