/*
 * Shows a step's offset with the resulting note in an editable label, and writes changed offsets
 * back to the stored value. Typing and attemptToMoveNote() both store first and then call
 * formatNoteAndUpdateLabel(), which reads the base note, offset and octave afresh. A change to
 * those values made elsewhere appears only when that method is called again.
 */
#include "modules/StepCounter.h"

#include "engine/Beat.h"
#include "engine/ParameterFamilies.h"
#include "look/LabelStyle.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// Both ways of changing the offset obey this range: typing is clamped to it, a move beyond it is
// dropped.
const auto& offsetRange = ParameterFamilies::semitone;
} // namespace

// The three pointers are not owned and are read without a null check, already during construction,
// so they must stay valid as long as the component lives.
StepCounter::StepCounter(std::atomic<float>* baseNote, std::atomic<float>* stepOffset,
                         std::atomic<float>* stepOctave)
    : offsetValue(stepOffset), octaveValue(stepOctave), baseNoteValue(baseNote), boxColour(Palette::white)
{
    noteLabel.setLookAndFeel(&linesLook.get());
    noteLabel.setFont(juce::Font(15.0f, juce::Font::plain));
    noteLabel.setBorderSize({1, 3, 1, 3});
    noteLabel.setJustificationType(juce::Justification::centredLeft);
    noteLabel.setColour(juce::Label::textColourId, Palette::ink);
    noteLabel.setColour(juce::Label::textWhenEditingColourId, Palette::ink);
    noteLabel.setColour(juce::Label::outlineWhenEditingColourId, Palette::white);
    LabelStyle::typedOnClick(noteLabel, juce::Justification::centred);

    // A typed offset is clamped into its parameter's range, so it reads back the same after a save and
    // reload.
    noteLabel.onTextChange = [this]
    {
        // The text is read as a whole number, so "2.7" counts as 2 before clamping.
        WindowEdits::store(*this, *offsetValue,
                           offsetRange.clamp(static_cast<float>(noteLabel.getText().getIntValue())));
        // Puts the formatted text back in place of what was typed, even when the stored offset
        // ends up unchanged.
        formatNoteAndUpdateLabel();
    };

    noteLabel.setComponentID("noteLabel");
    addAndMakeVisible(noteLabel);
    formatNoteAndUpdateLabel();
}

StepCounter::~StepCounter()
{
    noteLabel.setLookAndFeel(nullptr);
}

void StepCounter::formatNoteAndUpdateLabel()
{
    const auto base = baseNoteValue->load();
    const auto offset = offsetValue->load();
    const auto octave = octaveValue->load();

    // The three values are the key for the cached text, so anything new the text depends on must
    // be added to them or the label goes stale.
    shown.show(noteLabel, {base, offset, octave},
               [base, offset, octave]
               {
                   const auto signedText = [](float value)
                   { return value < 0.0f ? juce::String(value) : "+" + juce::String(value); };

                   const auto note = static_cast<int>(Beat::noteOf(base, octave, offset));
                   const auto octaves = ParameterFamilies::octave.clamp(octave);
                   // The last argument numbers middle C's octave as 3, so note 60 reads "C3" and
                   // 61 "C#3".
                   const auto text =
                       signedText(offset) + " / " + juce::MidiMessage::getMidiNoteName(note, true, true, 3);
                   return octaves == 0.0f ? text : text + "\n" + signedText(octaves) + " oct";
               });
}

void StepCounter::attemptToMoveNote(int semitones)
{
    const auto moved = offsetValue->load() + static_cast<float>(semitones);

    // Both limits can be reached, but a move is never shortened: one semitone below the maximum, a
    // move of +12 changes nothing.
    if (moved < offsetRange.minimum || moved > offsetRange.maximum)
        return;

    WindowEdits::store(*this, *offsetValue, moved);
    formatNoteAndUpdateLabel();
}

void StepCounter::paint(juce::Graphics& g)
{
    g.setColour(boxColour);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(box, 5.0f);
}

void StepCounter::resized()
{
    box = getLocalBounds().toFloat().reduced(0.0f, 0.5f);
    noteLabel.setBounds(getLocalBounds().withTrimmedLeft(2).withTrimmedRight(2));
}
