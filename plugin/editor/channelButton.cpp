/*
 * Shows the current output channel and lets a pop-up menu change it. The channel itself lives
 * behind the two callbacks; shown is only the copy last painted, which refresh brings up to date.
 */
#include "editor/channelButton.h"

#include "look/Palette.h"

channelButton::channelButton(std::function<int()> currentChannel, std::function<void(int)> setNewChannel)
    : juce::Button({}), channel(std::move(currentChannel)), setChannel(std::move(setNewChannel))
{
    Palette::setMenuColours(menuLook);
    setComponentID("channel");
    setTooltip("MIDI channel of the notes played");
    // shown starts at 0, so this first refresh takes in any channel from 1 to 16.
    refresh();
}

channelButton::~channelButton() = default;

void channelButton::clicked(const juce::ModifierKeys&)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Output channel");
    for (int item = 1; item <= 16; ++item)
        menu.addItem(item, juce::String(item), true, item == shown);
    menu.setLookAndFeel(&menuLook);
    // Item ids equal channel numbers, and show() blocks until the menu closes, returning 0 if
    // nothing was picked.
    chooseItem(menu.show());
}

void channelButton::chooseItem(int item)
{
    if (item < 1 || item > 16)
        return;

    setChannel(item);
    // The label is read back through channel() instead of being set from the item.
    refresh();
}

void channelButton::refresh()
{
    if (shown == channel())
        return;

    shown = channel();
    repaint();
}

void channelButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // Pressed takes precedence over hovered.
    g.setColour(down ? Palette::selectionGreen : (highlighted ? Palette::hoverGreen : Palette::white));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
    g.setColour(Palette::ink);
    g.setFont(juce::Font(14.0f, juce::Font::plain));
    g.drawText(getText(), getLocalBounds(), juce::Justification::centred, false);
}
