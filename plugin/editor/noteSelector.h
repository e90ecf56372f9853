#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The base-note button: a small keyboard and the note's name (unlike the channel button beside it, which
// shows only words); a key chosen on the frame's pop-up keyboard becomes the base note and closes the
// keyboard.
class noteSelector : public juce::Button
{
public:
    explicit noteSelector(juce::AudioProcessorValueTreeState& state);
    ~noteSelector() override;

    // Shows the stored base note.
    void refresh() { showNoteName(); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;

    // A key of the keyboard chosen: it becomes the base note, and the keyboard closes.
    void chooseNote(int note);
    int getNote() const { return static_cast<int>(midiNoteNumber->load()); }

private:
    void showNoteName();

    juce::Label noteNameLabel;
    juce::Path keyboardSymbol;
    std::atomic<float>* midiNoteNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(noteSelector)
};
