#pragma once

#include "look/FittedLinesLook.h"
#include "modules/ShownText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The note box of the step modifier: the step's pitch offset and the note it plays, its octave included; a
// step moved by octaves shows them on a second line as large as the first. The offset can be typed.
class StepCounter : public juce::Component
{
public:
    StepCounter(std::atomic<float>* baseNote, std::atomic<float>* stepOffset, std::atomic<float>* stepOctave);
    ~StepCounter() override;

    void formatNoteAndUpdateLabel();

    // Moves the offset by a number of semitones; a move that would leave the offset's range is refused.
    void attemptToMoveNote(int semitones);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::SharedResourcePointer<FittedLinesLook> linesLook;
    juce::Label noteLabel;
    ShownText shown;
    std::atomic<float>* offsetValue;
    std::atomic<float>* octaveValue;
    std::atomic<float>* baseNoteValue;
    juce::Rectangle<float> box;
    juce::Colour boxColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepCounter)
};
