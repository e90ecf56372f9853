#pragma once

#include "engine/RawValues.h"
#include "modules/Octave.h"
#include "modules/Semitone.h"
#include "modules/StepCounter.h"

#include <atomic>

// The box under the step row: the chosen step's number, its note box and the octave and semitone pairs.
class StepModifier : public juce::Component
{
public:
    StepModifier(int stepNumber, std::atomic<float>* baseNote, const RawValues::Beat& step);
    ~StepModifier() override;

    // Shows the stored offset, octave and base note.
    void refresh() { noteBox.formatNoteAndUpdateLabel(); }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    StepCounter noteBox;
    Octave octavePair;
    Semitone semitonePair;
    juce::Rectangle<float> background;
    juce::Colour backgroundColour;
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepModifier)
};
