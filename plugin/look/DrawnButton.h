#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A button drawn entirely by itself: a rounded background in its on, hover or off colour with its glyphs on
// top. The menu row's buttons and the + and − buttons differ only in their shapes, colours and what a click
// does.
class DrawnButton : public juce::Button
{
public:
    struct Colours
    {
        juce::Colour on;
        juce::Colour hover;
        juce::Colour off;
        juce::Colour glyph;
    };

    DrawnButton(juce::Rectangle<float> background, float cornerSize, std::vector<juce::Path> glyphs,
                Colours colours);
    ~DrawnButton() override;

    // Glyphs kept as path strings.
    static std::vector<juce::Path> artwork(std::initializer_list<const char*> pathStrings);

    // A glyph kept as a path string, scaled to fit an area and centred in it.
    static juce::Path fittedGlyph(const char* pathString, juce::Rectangle<float> area);

    // Shows the on drawing whether held down or not (a switch that is on).
    void showOn(bool on);

    void OnState(juce::Graphics& g);
    void HoverState(juce::Graphics& g);
    void OffState(juce::Graphics& g);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

protected:
    // The on drawing shows while this holds (held down, for most buttons).
    bool showsOn(bool down) const { return down || alsoOn; }
    bool alsoOn = false;

private:
    juce::Rectangle<float> background;
    float cornerSize;
    std::vector<juce::Path> glyphs;
    Colours colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawnButton)
};
