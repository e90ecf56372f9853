#include "editor/leftPreset.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

leftPreset::leftPreset(juce::AudioProcessorValueTreeState&, std::function<void()> onPress)
    : DrawnButton({0.0f, 0.0f, 24.5f, 25.0f}, 5.0f, artwork({ArtworkPaths::loopBackArrow}),
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::black})
{
    onClick = std::move(onPress);
}
