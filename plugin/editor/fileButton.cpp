/*
 * Opens a two-item menu on a click and sends the chosen item as a window command: clicked() runs
 * the menu, chooseItem() acts on its result.
 */
#include "editor/fileButton.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/WindowCommands.h"

fileButton::fileButton()
    : DrawnButton({0.0f, 0.0f, 64.0f, 25.0f}, 5.0f,
                  artwork({ArtworkPaths::documentSymbol, ArtworkPaths::fileCaption}),
                  {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink})
{
    Palette::setMenuColours(menuLook);
    setInterceptsMouseClicks(true, false);
}

fileButton::~fileButton() = default;

void fileButton::clicked(const juce::ModifierKeys&)
{
    juce::PopupMenu menu;
    menu.addItem(newItem, "new beat", true, false);
    menu.addItem(loadItem, "load beat", true, false);
    menu.setLookAndFeel(&menuLook);

    // The button shows its on drawing while the menu, and the command started from it, run.
    showOn(true);
    // show() returns only once the menu has closed, with 0 if it was dismissed. That goes to
    // chooseItem() too, since the on drawing is turned off there.
    chooseItem(menu.show());
}

void fileButton::chooseItem(int item)
{
    showOn(true);

    if (item == newItem)
        WindowCommands::send(*this, WindowCommand::newBeat);
    else if (item == loadItem)
        WindowCommands::send(*this, WindowCommand::loadBeat);

    showOn(false);
}
