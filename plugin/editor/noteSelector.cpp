/*
 * Draws the base-note button and writes a chosen note into the raw parameter value. Painting,
 * naming and choosing all work from one atomic pointer fetched in the constructor, so the label
 * shows a changed value only once showNoteName() runs again.
 */
#include "editor/noteSelector.h"

#include "engine/ParameterFamilies.h"
#include "engine/ParameterIds.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

noteSelector::noteSelector(juce::AudioProcessorValueTreeState& state) : juce::Button({})
{
    noteNameLabel.setJustificationType(juce::Justification::centred);
    juce::Font font;
    font.setHeight(14.0f);
    noteNameLabel.setFont(font);
    noteNameLabel.setBorderSize({1, 2, 1, 2});
    noteNameLabel.setColour(juce::Label::textColourId, Palette::ink);
    noteNameLabel.setColour(juce::Label::textWhenEditingColourId, Palette::ink);
    noteNameLabel.setComponentID("noteName");
    addAndMakeVisible(noteNameLabel);
    noteNameLabel.setText("C#1", juce::dontSendNotification);

    // The label covers most of the button, so it must let clicks through for them to land on the
    // button.
    setInterceptsMouseClicks(true, false);
    noteNameLabel.setInterceptsMouseClicks(false, false);
    keyboardSymbol.restoreFromString(ArtworkPaths::keyboardSymbol);
    setTooltip("Base note: the note a step at +0 plays (click to choose it on a keyboard)");

    midiNoteNumber = state.getRawParameterValue(ParameterIds::midiNoteNumber);
    showNoteName();
}

noteSelector::~noteSelector() = default;

void noteSelector::showNoteName()
{
    // Middle C is octave 3 here: note 60 reads C3 and note 37 reads C#1.
    noteNameLabel.setText(
        juce::MidiMessage::getMidiNoteName(static_cast<int>(midiNoteNumber->load()), true, true, 3),
        juce::dontSendNotification);
}

void noteSelector::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    g.setColour(highlighted ? Palette::hoverGreen : Palette::white);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
    g.setColour(Palette::ink);
    g.fillPath(keyboardSymbol);
}

void noteSelector::resized()
{
    // Right of the keyboard symbol.
    noteNameLabel.setBounds(getLocalBounds().withTrimmedLeft(19));
}

void noteSelector::chooseNote(int note)
{
    // triggerClick() only posts the click, so its listeners hear it after the note below is stored
    // and shown.
    triggerClick();

    // The keyboard offers only notes the parameter can hold; anything else is clamped all the same.
    WindowEdits::store(*this, *midiNoteNumber,
                       ParameterFamilies::midiNoteNumber.clamp(static_cast<float>(note)));
    showNoteName();
}
