#include "leftPreset.h"

#include "ArtworkPaths.h"
#include "Palette.h"

leftPreset::leftPreset(juce::AudioProcessorValueTreeState&, std::function<void()> onPress)
    : MenuButton(24.5f, {ArtworkPaths::loopBackArrow},
                 {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::black})
{
    onClick = std::move(onPress);
}
