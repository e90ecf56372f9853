#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One numbered button of the step row; highlighted while it is the chosen step.
class Step : public juce::Button
{
public:
    Step(int number, std::function<void(Step*, int)> clicked);
    ~Step() override;

    void setStateOff() { selected = false; }
    bool isSelected() const { return selected; }

    // Marks the step sounding now with a bar in the playhead colour along its foot; the row draws it again.
    void setPlaying(bool isPlaying) { playing = isPlaying; }
    bool isPlaying() const { return playing; }

    void enabledState(juce::Graphics& g);
    void hoverState(juce::Graphics& g);
    void disabledState(juce::Graphics& g);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;

private:
    void fill(juce::Graphics& g, juce::Colour colour);

    juce::Label numberLabel;
    bool selected;
    bool playing = false;
    juce::Rectangle<float> drawingArea;
    juce::Colour selectedColour;
    juce::Colour hoverColour;
    juce::Colour unselectedColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Step)
};
