#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A small momentary button with one glyph: pressed, hovered and normal looks. Plus and Minus differ only in
// their glyph.
class GlyphButton : public juce::Button
{
public:
    GlyphButton(const juce::Path& glyph, std::function<void()> clicked);
    ~GlyphButton() override;

    void OnState(juce::Graphics& g);
    void HoverState(juce::Graphics& g);
    void OffState(juce::Graphics& g);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Rectangle<float> hoverArea;
    juce::Rectangle<float> pressedArea;
    juce::Rectangle<float> normalArea;
    juce::Path hoverGlyph;
    juce::Path pressedGlyph;
    juce::Path normalGlyph;
    juce::Colour hoverColour;
    juce::Colour glyphColour;
    juce::Colour pressedColour;
    juce::Colour normalColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlyphButton)
};
