/*
 * Shows the stored base note as text on a button and writes a newly chosen one back. The
 * parameter's raw value is the only store of the note: showNoteName and getNote both read it
 * afresh.
 */
#include "editor/noteSelector.h"

#include "engine/ParameterFamilies.h"
#include "engine/ParameterIds.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

noteSelector::noteSelector(juce::AudioProcessorValueTreeState& state) : juce::Button({})
{
    noteNameLabel.setJustificationType(juce::Justification::centred);
    juce::Font font;
    font.setHeight(14.0f);
    noteNameLabel.setFont(font);
    noteNameLabel.setColour(juce::Label::textColourId, Palette::ink);
    noteNameLabel.setColour(juce::Label::textWhenEditingColourId, Palette::ink);
    noteNameLabel.setComponentID("noteName");
    addAndMakeVisible(noteNameLabel);
    noteNameLabel.setText("C#1", juce::dontSendNotification);

    // The button takes the clicks and its label lets them through; otherwise a press on the text
    // would not count as a press of the button.
    setInterceptsMouseClicks(true, false);
    noteNameLabel.setInterceptsMouseClicks(false, false);

    // Must be set before showNoteName, which reads through it.
    midiNoteNumber = state.getRawParameterValue(ParameterIds::midiNoteNumber);
    showNoteName();
}

noteSelector::~noteSelector() = default;

void noteSelector::showNoteName()
{
    // With middle C set to octave 3, note 60 reads C3 and note 37 reads C#1.
    noteNameLabel.setText(
        juce::MidiMessage::getMidiNoteName(static_cast<int>(midiNoteNumber->load()), true, true, 3),
        juce::dontSendNotification);
}

void noteSelector::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    g.setColour(highlighted ? Palette::hoverGreen : Palette::white);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(0.0f, 0.0f, 34.0f, 25.0f, 5.0f);
}

void noteSelector::chooseNote(int note)
{
    // The click is posted, not run at once, so the note is stored before the frame's listener
    // hears it and closes the keyboard.
    triggerClick();

    // The keyboard offers only notes the parameter can hold; anything else is clamped all the same.
    WindowEdits::store(*this, *midiNoteNumber,
                       ParameterFamilies::midiNoteNumber.clamp(static_cast<float>(note)));
    showNoteName();
}
