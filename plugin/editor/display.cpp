#include "editor/display.h"

#include "look/Palette.h"
#include "processor/NameTree.h"

display::display(juce::AudioProcessorValueTreeState& state)
{
    nameLabel.setFont(juce::Font(16.0f, juce::Font::plain));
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
    if (waitingName == waiting)
        return;
    waiting = waitingName;
    show();
}

void display::show()
{
    const auto text = waiting.isEmpty() ? name : name + juce::String::fromUTF8(" \xe2\x86\x92 ") + waiting;
    nameLabel.setText(text, juce::dontSendNotification);
    nameLabel.setTooltip(waiting.isEmpty() ? juce::String() : text);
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
