#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

// The three looks of a drawn button and the one way they are drawn: a rounded rectangle in the state's
// colour, then the glyphs in ink.
class ButtonLook
{
public:
    enum class State
    {
        on,
        hover,
        off
    };

    // The on look wins over the hover look, which wins over the off look.
    static State choose(bool on, bool highlighted)
    {
        if (on)
            return State::on;
        return highlighted ? State::hover : State::off;
    }

    // Draws a button that offers OnState, HoverState and OffState drawings.
    template <typename DrawnButton>
    static void paint(DrawnButton& button, juce::Graphics& g, bool on, bool highlighted)
    {
        switch (choose(on, highlighted))
        {
        case State::on:
            button.OnState(g);
            break;
        case State::hover:
            button.HoverState(g);
            break;
        case State::off:
            button.OffState(g);
            break;
        }
    }

    static void draw(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill,
                     juce::Colour glyphColour, std::initializer_list<const juce::Path*> glyphs)
    {
        fillBackground(g, area, cornerSize, fill, glyphColour);
        for (const auto* glyph : glyphs)
            g.fillPath(*glyph);
    }

    static void draw(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill,
                     juce::Colour glyphColour, const std::vector<juce::Path>& glyphs)
    {
        fillBackground(g, area, cornerSize, fill, glyphColour);
        for (const auto& glyph : glyphs)
            g.fillPath(glyph);
    }

private:
    // Leaves the glyph colour set for the glyphs that follow.
    static void fillBackground(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                               juce::Colour fill, juce::Colour glyphColour)
    {
        g.setColour(fill);
        g.setOpacity(1.0f);
        g.fillRoundedRectangle(area, cornerSize);
        g.setColour(glyphColour);
    }
};
