#include "rightPreset.h"

#include "ArtworkPaths.h"
#include "Palette.h"

rightPreset::rightPreset(juce::AudioProcessorValueTreeState&, std::function<void()> onPress)
    : MenuButton(25.0f, {ArtworkPaths::duplicateSymbol},
                 {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    onClick = std::move(onPress);
}
