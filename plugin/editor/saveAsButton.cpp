#include "saveAsButton.h"

#include "ArtworkPaths.h"
#include "Palette.h"

saveAsButton::saveAsButton(juce::AudioProcessorValueTreeState&, std::function<void(std::string)> fileCommand)
    : MenuButton(86.0f, {ArtworkPaths::floppySymbol, ArtworkPaths::saveAsCaption},
                 {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    onClick = [fileCommand] { fileCommand("save"); };
}
