/*
 * Hands DrawnButton a fixed shape, the glyph and four palette colours, and runs the given callback
 * on a click.
 */
#include "modules/GlyphButton.h"

#include "look/Palette.h"

GlyphButton::GlyphButton(const juce::Path& glyph, std::function<void()> clicked)
    : DrawnButton({0.812683f, 0.749756f, 44.5f, 15.0f}, 2.5f, {glyph},
                  {Palette::selectionGreen, Palette::hoverGreen, Palette::white, Palette::ink})
{
    onClick = std::move(clicked);
}
