/*
 * Shows the pattern's name in one centred label, with the waiting name under it when there is one.
 * Both setters store their string and call show(), which works out font, text and tooltip from the
 * two together, so changing one name keeps the other.
 */
#include "editor/display.h"

#include "look/Palette.h"
#include "processor/NameTree.h"

namespace
{
constexpr float nameFontHeight = 16.0f;
constexpr float waitingFontHeight = 11.0f;
} // namespace

display::display(juce::AudioProcessorValueTreeState& state)
{
    nameLabel.setJustificationType(juce::Justification::centred);
    nameLabel.setColour(juce::Label::textColourId, Palette::ink);
    nameLabel.setEditable(false);
    addAndMakeVisible(nameLabel);

    // The first name tree's name, read back as it was stored.
    setPresetName(NameTree::firstNameIn(state.copyState()));
}

display::~display() = default;

void display::setPresetName(juce::String presetName)
{
    name = presetName;
    show();
}

void display::showWaiting(const juce::String& waitingName)
{
    // An unchanged name stops here, so repeated calls leave the label alone.
    if (waitingName == waiting)
        return;
    waiting = waitingName;
    show();
}

// Waiting, the two names on two smaller lines, the whole in the tooltip.
void display::show()
{
    // The arrow is written as UTF-8 bytes and needs fromUTF8(): a juce::String built straight from
    // a char pointer expects plain ASCII.
    const auto arrow = juce::String::fromUTF8("\xe2\x86\x92 ");
    nameLabel.setFont(juce::Font(waiting.isEmpty() ? nameFontHeight : waitingFontHeight, juce::Font::plain));
    nameLabel.setText(waiting.isEmpty() ? name : name + "\n" + arrow + waiting, juce::dontSendNotification);
    nameLabel.setTooltip(waiting.isEmpty() ? juce::String() : name + " " + arrow + waiting);
}

void display::paint(juce::Graphics& g)
{
    g.setColour(Palette::frameGreen);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
}

void display::resized()
{
    nameLabel.setBounds(getLocalBounds());
}
