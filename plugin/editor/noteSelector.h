#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The base-note button: shows the note's name; a key released on the frame's pop-up keyboard becomes the base
// note and closes the keyboard.
class noteSelector : public juce::Button, public juce::MidiKeyboardState::Listener
{
public:
    explicit noteSelector(juce::AudioProcessorValueTreeState& state);
    ~noteSelector() override;

    // Shows the stored base note.
    void refresh() { showNoteName(); }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override { noteNameLabel.setBounds(getLocalBounds()); }
    void handleNoteOn(juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override;

private:
    void showNoteName();

    juce::Label noteNameLabel;
    std::atomic<float>* midiNoteNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(noteSelector)
};
