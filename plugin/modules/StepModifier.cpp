/*
 * Shows and edits one step's note: a note display bound to that step's stored semitone and octave,
 * and two up/down pairs that both act through it. A press arrives as a bool, becomes a signed
 * number of semitones and goes to noteBox.attemptToMoveNote. The step and its title are set only
 * at construction, so showing another step takes another StepModifier.
 */
#include "modules/StepModifier.h"

#include "look/Palette.h"

// Both pairs share one call: up on octavePair asks for +12, down on semitonePair for -1.
StepModifier::StepModifier(int stepNumber, std::atomic<float>* baseNote, const RawValues::Beat& step)
    : noteBox(baseNote, step.semitone, step.octave),
      octavePair([this](bool up) { noteBox.attemptToMoveNote(up ? 12 : -12); }),
      semitonePair([this](bool up) { noteBox.attemptToMoveNote(up ? 1 : -1); }),
      background(0.511292f, 0.0f, 177.603f, 65.5f), backgroundColour(Palette::panelGreen)
{
    titleLabel.setText("Step " + juce::String(stepNumber), juce::dontSendNotification);
    titleLabel.setFont(juce::Font(14.0f, juce::Font::plain));
    titleLabel.setJustificationType(juce::Justification::left);
    titleLabel.setColour(juce::Label::textColourId, Palette::ink);

    setComponentID("stepModifier");
    noteBox.setComponentID("noteBox");
    octavePair.setComponentID("octave");
    semitonePair.setComponentID("semitone");
    addAndMakeVisible(noteBox);
    addAndMakeVisible(octavePair);
    addAndMakeVisible(semitonePair);
    titleLabel.setComponentID("title");
    addAndMakeVisible(titleLabel);
}

StepModifier::~StepModifier() = default;

void StepModifier::paint(juce::Graphics& g)
{
    g.setColour(backgroundColour);
    // setOpacity changes the current colour, so it has to follow setColour.
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(background, 5.0f);
}

void StepModifier::resized()
{
    titleLabel.setBounds(3, 2, 66, 20);
    noteBox.setBounds(4, 23, 63, 38);
    octavePair.setBounds(72, 7, 47, 51);
    semitonePair.setBounds(124, 7, 49, 51);
}
