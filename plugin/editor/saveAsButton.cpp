/*
 * A fixed 86 by 25 button that sends the saveAs command on each click; the handler keeps its own
 * copy of the callback, so the constructor's argument may go.
 */
#include "editor/saveAsButton.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

saveAsButton::saveAsButton(juce::AudioProcessorValueTreeState&,
                           std::function<void(PatternReplacer::Command)> fileCommand)
    : DrawnButton({0.0f, 0.0f, 86.0f, 25.0f}, 5.0f,
                  artwork({ArtworkPaths::floppySymbol, ArtworkPaths::saveAsCaption}),
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    onClick = [fileCommand] { fileCommand(PatternReplacer::Command::saveAs); };
}
