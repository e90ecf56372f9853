#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

// The base-note button's pop-up keyboard: it opens on the base note, marked and in view; a hovered key is
// lightened within its own colour (a white key stays light, a black one dark); each C is labelled legibly;
// the key under the pointer when the button is released is the choice, so a drag across keys chooses where
// it ends.
class BaseNoteKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit BaseNoteKeyboard(juce::MidiKeyboardState& keyboardState);
    ~BaseNoteKeyboard() override;

    // Marks the base note and scrolls it into view.
    void showBaseNote(int note);

    std::function<void(int)> onNoteChosen;

    static juce::Font labelFont() { return juce::Font(13.0f, juce::Font::plain); }

    void visibilityChanged() override;

private:
    void drawWhiteNote(int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                       bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote(int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                       bool isOver, juce::Colour noteFillColour) override;
    juce::String getWhiteNoteText(int) override { return {}; }
    void mouseUpOnKey(int midiNoteNumber, const juce::MouseEvent& event) override;

    int baseNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BaseNoteKeyboard)
};
