/*
 * Paints three dots and turns a click into a menu whose answer is sent on as a window command. The
 * button edits no module itself; it passes itself along as the sender.
 */
#include "modules/DotMenu.h"

#include "look/Palette.h"
#include "modules/WindowCommands.h"

DotMenu::DotMenu() : juce::Button({}), dotColour(Palette::black)
{
    // The 2 is the radius: the first dot is centred at 12.61, 6.51 and is 4 across.
    for (const float y : {6.51f, 12.51f, 18.52f})
        dots.addEllipse(12.61f - 2.0f, y - 2.0f, 4.0f, 4.0f);

    Palette::setMenuColours(menuLook);

    setInterceptsMouseClicks(true, false);
    setTooltip("Delete or copy this module");

    onClick = [this]
    {
        juce::PopupMenu menu;
        menu.addItem(deleteItem, "delete rhythm", true, false);
        menu.addItem(copyItem, "copy rhythm", true, false);
        menu.setLookAndFeel(&menuLook);
        repaint();
        // show returns after the menu has closed, so the local menu lives long enough.
        chooseItem(menu.show());
    };
}

DotMenu::~DotMenu() = default;

void DotMenu::chooseItem(int item)
{
    if (item == deleteItem)
        WindowCommands::send(*this, WindowCommand::deleteModule);
    else if (item == copyItem)
        WindowCommands::send(*this, WindowCommand::copyModule);

    repaint();
}

void DotMenu::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    g.setColour(highlighted ? dotColour.brighter(0.8f) : dotColour);
    g.setOpacity(1.0f);
    g.fillPath(dots);
}
