#pragma once

#include "modules/ShownText.h"
#include "modules/StepTargets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

// A step's velocity, note length or chance beside its caption, in whole units: typed (a click opens it), or
// dragged up and down (finely with Shift held). It shows the chosen step's value; a change goes to every step
// the targets name, and a drag moves each from its own value.
class StepValueBox : public juce::Component
{
public:
    // How raw values read in units and back, and how far a pixel of drag moves them.
    struct Scale
    {
        int maximum; // units run from 0
        int (*unitsOf)(float raw);
        float (*rawOf)(int units);
        juce::String (*text)(int units);
        double unitsPerTypedNumber;
        double unitsPerPixel;
        double unitsPerPixelFine;
    };

    // Velocity as the MIDI velocity a note-on carries (0 is a rest); note length in tenths of a percent of
    // the step, typed and shown in percent; chance in whole percent.
    static const Scale velocity;
    static const Scale length;
    static const Scale chance;

    // Edits the `member` value of the steps `targets` names; both outlive the box.
    StepValueBox(const juce::String& caption, const Scale& scale, const StepTargets& targets,
                 StepTargets::Member member);
    ~StepValueBox() override;

    // Shows the chosen step's stored value.
    void refresh();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

private:
    void storeUnits(std::atomic<float>& value, double units);

    juce::String caption;
    const Scale& scale;
    const StepTargets& targets;
    StepTargets::Member member;
    juce::Label valueLabel;
    ShownText shown;
    std::vector<std::pair<std::atomic<float>*, int>> dragStart;
    double dragUnits = 0.0;
    float lastDragY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepValueBox)
};
