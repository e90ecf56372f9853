#include "editor/rightPreset.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

rightPreset::rightPreset(juce::AudioProcessorValueTreeState&, std::function<void()> onPress)
    : DrawnButton({0.0f, 0.0f, 25.0f, 25.0f}, 5.0f, artwork({ArtworkPaths::duplicateSymbol}),
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    onClick = std::move(onPress);
}
