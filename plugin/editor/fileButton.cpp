/*
 * Opens a two-item menu on a click and turns the choice into a command for the callback. The menu
 * runs modally, so clicked() waits for the result and hands it straight to chooseItem(), which
 * sends the command and then switches the button's on drawing off.
 */
#include "editor/fileButton.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

fileButton::fileButton(juce::AudioProcessorValueTreeState&,
                       std::function<void(PatternReplacer::Command)> command)
    : DrawnButton({0.0f, 0.0f, 86.0f, 25.0f}, 5.0f,
                  artwork({ArtworkPaths::documentSymbol, ArtworkPaths::fileCaption}),
                  {Palette::toggleGreen, Palette::panelGreen, Palette::white, Palette::ink}),
      fileCommand(std::move(command))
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
    chooseItem(menu.show());
}

void fileButton::chooseItem(int item)
{
    // Set again for callers that come here without going through clicked().
    showOn(true);

    if (item == newItem)
        fileCommand(PatternReplacer::Command::newBeat);
    else if (item == loadItem)
        fileCommand(PatternReplacer::Command::loadBeat);

    // Reached for a dismissed menu too, where item is 0 and neither branch ran.
    showOn(false);
}
