#pragma once

#include "modules/ShownText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

// A step's velocity or note length beside its caption, in whole units: typed (a click opens it), or dragged
// up and down (finely with Shift held). It shows the chosen step's value; a change goes to every step the
// targets name, and a drag moves each from its own value.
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
    // the step, typed and shown in percent.
    static const Scale velocity;
    static const Scale length;

    using Chosen = std::function<std::atomic<float>&()>;
    using Targets = std::function<std::vector<std::atomic<float>*>()>;

    StepValueBox(const juce::String& caption, const Scale& scale, Chosen chosen, Targets targets);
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
    Chosen chosen;
    Targets targets;
    juce::Label valueLabel;
    ShownText shown;
    std::vector<std::pair<std::atomic<float>*, int>> dragStart;
    double dragUnits = 0.0;
    float lastDragY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepValueBox)
};
