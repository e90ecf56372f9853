/*
 * Draws a piano keyboard for picking one note and reports the pick through a callback. The marked
 * note is shared state: showBaseNote sets it, and both drawing methods compare each key with it,
 * so no key is marked until it has been called. Releasing the mouse passes on the key but leaves
 * the mark where it was.
 */
#include "editor/BaseNoteKeyboard.h"

#include "look/Palette.h"

namespace
{
constexpr float keyWidthInPixels = 22.0f;

// White keys below the base note left in view to its left.
constexpr int keysBelowInView = 5;
} // namespace

BaseNoteKeyboard::BaseNoteKeyboard(juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent(keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setKeyWidth(keyWidthInPixels);
    setColour(juce::MidiKeyboardComponent::keyDownOverlayColourId, Palette::selectionGreen);
    // A new component starts hidden, so this call stops the timer that JUCE's constructor has
    // started.
    visibilityChanged();
}

BaseNoteKeyboard::~BaseNoteKeyboard() = default;

// The keyboard looks for keys played twenty times a second, which a hidden keyboard has none of: its timer
// (a private base of JUCE's keyboard) runs only while it is up.
void BaseNoteKeyboard::visibilityChanged()
{
    // Only a C-style cast may reach a private base; static_cast would not compile.
    auto& keysPlayedTimer = (juce::Timer&)*this;

    if (isVisible())
        keysPlayedTimer.startTimerHz(20);
    else
        keysPlayedTimer.stopTimer();
}

void BaseNoteKeyboard::showBaseNote(int note)
{
    baseNote = note;
    setLowestVisibleKey(note - keysBelowInView);
    repaint();
}

void BaseNoteKeyboard::drawWhiteNote(int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                     bool isDown, bool isOver, juce::Colour lineColour,
                                     juce::Colour textColour)
{
    // The base note's mark wins over hovering.
    if (midiNoteNumber == baseNote)
    {
        g.setColour(Palette::selectionGreen);
        g.fillRect(area);
    }
    else if (isOver)
    {
        g.setColour(Palette::hoverGreen);
        g.fillRect(area);
    }

    // The fill goes first because JUCE draws the key's outline over it; passing false for isOver
    // keeps JUCE's own hover tint off.
    juce::MidiKeyboardComponent::drawWhiteNote(midiNoteNumber, g, area, isDown, false, lineColour,
                                               textColour);

    // Multiples of 12 are the Cs; with middle C in octave 3, note 60 reads C3.
    if (midiNoteNumber % 12 == 0)
    {
        g.setColour(textColour);
        g.setFont(labelFont());
        g.drawText(juce::MidiMessage::getMidiNoteName(midiNoteNumber, true, true, 3),
                   area.withTrimmedLeft(1.0f).withTrimmedBottom(2.0f), juce::Justification::centredBottom,
                   false);
    }
}

void BaseNoteKeyboard::drawBlackNote(int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                     bool isDown, bool isOver, juce::Colour noteFillColour)
{
    auto fill = noteFillColour;
    if (midiNoteNumber == baseNote)
        fill = Palette::deepGreen.darker(0.6f);
    else if (isOver)
        fill = noteFillColour.brighter(0.3f);

    juce::MidiKeyboardComponent::drawBlackNote(midiNoteNumber, g, area, isDown, false, fill);
}

void BaseNoteKeyboard::mouseUpOnKey(int midiNoteNumber, const juce::MouseEvent&)
{
    if (onNoteChosen)
        onNoteChosen(midiNoteNumber);
}
