/*
 * Shows the key settings and changes them through a menu. The settings live behind the two
 * functions given to the constructor; `shown` is the copy last drawn, which the menu's ticks, the
 * text and the fill colour are taken from. A choice goes out through setSettings() and comes back
 * through refresh(), which is also how a change made elsewhere reaches the button.
 */
#include "editor/keysButton.h"

#include "look/ButtonLook.h"
#include "look/Palette.h"

#include <array>

namespace
{
using Mode = KeySettings::Mode;

// Indexed by the value of Mode, and menu() casts each place back to a Mode, so the order here must
// match the enum's.
const std::array<const char*, 4> modeNames{"Off", "Transpose", "Hold", "Retrigger"};

// Menu item IDs: a mode's is 1 + its place; an input channel's is channelItems + the channel (0 for any).
constexpr int firstModeItem = 1;
// The ranges must not meet, as chooseItem() tells the items apart by number alone: modes take 1 to
// 4, channels 100 to 116, velocity 200. None uses 0, which a dismissed menu returns.
constexpr int channelItems = 100;
constexpr int velocityItem = 200;

const char* nameOf(Mode mode)
{
    return modeNames[static_cast<std::size_t>(mode)];
}
} // namespace

keysButton::keysButton(std::function<KeySettings()> currentSettings,
                       std::function<void(const KeySettings&)> setNewSettings)
    : juce::Button({}), settings(std::move(currentSettings)), setSettings(std::move(setNewSettings))
{
    Palette::setMenuColours(menuLook);
    setComponentID("keys");
    setTooltip("Keys from a MIDI keyboard: what they do and the channel they come in on");
    shown = settings();
}

keysButton::~keysButton() = default;

juce::PopupMenu keysButton::menu() const
{
    juce::PopupMenu modes;
    modes.addSectionHeader("Keys from a MIDI keyboard");
    for (std::size_t place = 0; place < modeNames.size(); ++place)
    {
        const auto mode = static_cast<Mode>(place);
        modes.addItem(firstModeItem + static_cast<int>(place), nameOf(mode), true, mode == shown.mode);
    }

    juce::PopupMenu channels;
    channels.addItem(channelItems + KeySettings::anyChannel, "Any", true,
                     shown.channel == KeySettings::anyChannel);
    for (int channel = 1; channel <= 16; ++channel)
        channels.addItem(channelItems + channel, juce::String(channel), true, channel == shown.channel);
    modes.addSubMenu("Input channel", channels);

    modes.addSeparator();
    modes.addItem(velocityItem, "Key velocity scales notes", true, shown.followsVelocity);
    return modes;
}

void keysButton::clicked(const juce::ModifierKeys&)
{
    auto shownMenu = menu();
    shownMenu.setLookAndFeel(&menuLook);
    chooseItem(shownMenu.show());
}

void keysButton::chooseItem(int item)
{
    // Starts from the settings as they are now, not from `shown`, because they may have changed
    // while the menu was open. One field is then replaced and the others go back as they were
    // read: item 3 sets mode 2, "Hold", and item 110 sets channel 10.
    auto chosen = settings();

    if (item >= firstModeItem && item < firstModeItem + static_cast<int>(modeNames.size()))
        chosen.mode = static_cast<Mode>(item - firstModeItem);
    else if (item >= channelItems && item <= channelItems + 16)
        chosen.channel = item - channelItems;
    else if (item == velocityItem)
        chosen.followsVelocity = !chosen.followsVelocity;
    else
        return;

    setSettings(chosen);
    // Reads the settings back, so the button shows what was actually kept; choosing the current
    // mode again causes no repaint.
    refresh();
}

void keysButton::refresh()
{
    const auto current = settings();
    if (current == shown)
        return;

    shown = current;
    repaint();
}

juce::String keysButton::getText() const
{
    const auto channel =
        shown.channel == KeySettings::anyChannel ? juce::String() : " Ch " + juce::String(shown.channel);
    // Always two lines, which paintButton() relies on when it splits the text: "KEYS Ch 3" above
    // "Hold", or just "KEYS" when any channel will do.
    return "KEYS" + channel + "\n" + nameOf(shown.mode);
}

// A mode that takes the keys shows in the on colour, as the Sync switch does.
void keysButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const std::array<juce::Colour, 3> fills{Palette::toggleGreen, Palette::hoverGreen, Palette::white};
    const auto look = ButtonLook::choose(shown.mode != Mode::off, highlighted);
    // A pressed button takes its own colour, whatever the mode or hover.
    g.setColour(down ? Palette::selectionGreen : fills[static_cast<std::size_t>(look)]);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);

    const auto lines = juce::StringArray::fromLines(getText());
    auto area = getLocalBounds().reduced(2, 1);
    g.setColour(Palette::ink);
    g.setFont(juce::Font(10.0f, juce::Font::bold));
    // removeFromTop() also shrinks `area`, so the second line is drawn in what is left: at a
    // height of 25, 23 remain after the margins, 11 for the caption and 12 for the mode.
    g.drawFittedText(lines[0], area.removeFromTop(area.getHeight() / 2), juce::Justification::centredBottom,
                     1);
    g.setFont(juce::Font(11.0f, juce::Font::plain));
    g.drawFittedText(lines[1], area, juce::Justification::centredTop, 1);
}
