#include "editor/leftPreset.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/WindowCommands.h"

namespace
{
// The icon fills most of the button, so it reads at a glance.
const juce::Rectangle<float> iconArea{5.0f, 5.0f, 15.0f, 15.0f};
} // namespace

leftPreset::leftPreset()
    : DrawnButton({0.0f, 0.0f, 24.5f, 25.0f}, 5.0f, {fittedGlyph(ArtworkPaths::loopBackArrow, iconArea)},
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::black})
{
    setTooltip("Restart the loop at the next bar line");
}

void leftPreset::clicked()
{
    WindowCommands::send(*this, WindowCommand::restart);
}
