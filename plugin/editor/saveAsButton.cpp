/*
 * Draws a floppy symbol and a caption on a 75 by 25 button, whose click only sends the saveAs
 * command and saves nothing here.
 */
#include "editor/saveAsButton.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/WindowCommands.h"

saveAsButton::saveAsButton()
    : DrawnButton({0.0f, 0.0f, 75.0f, 25.0f}, 5.0f,
                  artwork({ArtworkPaths::floppySymbol, ArtworkPaths::saveAsCaption}),
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
}

void saveAsButton::clicked()
{
    WindowCommands::send(*this, WindowCommand::saveAs);
}
