#include "editor/rightPreset.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/WindowCommands.h"

namespace
{
// The icon fills most of the button, so it reads at a glance.
const juce::Rectangle<float> iconArea{5.0f, 5.0f, 15.0f, 15.0f};
} // namespace

rightPreset::rightPreset()
    : DrawnButton({0.0f, 0.0f, 25.0f, 25.0f}, 5.0f, {fittedGlyph(ArtworkPaths::duplicateSymbol, iconArea)},
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    setTooltip("Repeat the row of modules behind itself");
}

void rightPreset::clicked()
{
    WindowCommands::send(*this, WindowCommand::duplicateRow);
}
