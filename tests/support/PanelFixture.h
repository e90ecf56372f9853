#pragma once

#include "DesktopFixture.h"
#include "WindowPage.h"
#include "engine/ParameterIds.h"
#include "modules/BeatModule.h"

#include <cmath>
#include <functional>
#include <vector>

// The panel of module slot 1 on a desktop window, with helpers for its wheel's geometry.
struct PanelFixture : DesktopFixture
{
    static constexpr int slot = 1;
    BeatModule panel{processor.getValueTreeState(), slot};
    WindowPage page{panel};

    void SetUp() override { show(panel, {10, 10, 216, 390}); }

    RhythmWheel& wheel() { return page.wheel(); }
    BeatSelector& lower() { return page.beatSelector(); }

    std::atomic<float>& moduleValue(const std::string& base) { return raw(ParameterIds::module(base, slot)); }
    std::atomic<float>& beatValue(const std::string& base, int beat)
    {
        return raw(ParameterIds::beat(base, slot, beat));
    }

    // What is typed into one of the panel's boxes, confirmed with Return or dropped with Escape, and what the
    // value then holds and the box shows.
    struct TypedCase
    {
        const char* typed;
        bool confirm;
        float stored;
        const char* shown;
    };

    // Types each case into the label, then checks the stored value, the label's text and anything else.
    void typeCases(
        juce::Label& label, const std::atomic<float>& value, const std::vector<TypedCase>& cases,
        const std::function<void(const TypedCase&)>& check = [](const TypedCase&) {})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.typed);
            typeInto(label, c.typed, c.confirm);
            EXPECT_EQ(value.load(), c.stored);
            EXPECT_EQ(label.getText(), juce::String(c.shown));
            check(c);
        }
    }

    // Takes in the stored values, as the window's refresh does, and paints the window once.
    juce::Image paintWindow()
    {
        panel.refresh();
        return snapshot(window);
    }

    // The point at a radius along the middle of segment i of n (or `along` spans from it), in the wheel's
    // coordinates.
    static juce::Point<float> onSegment(int i, int n, float radius = 76.0f, float along = 0.0f)
    {
        const auto angle = (static_cast<float>(i) + 0.5f + along) * 6.28f / static_cast<float>(n);
        return {96.0f + radius * std::sin(angle), 96.0f - radius * std::cos(angle)};
    }

    juce::Colour wheelPixel(const juce::Image& windowImage, juce::Point<float> inWheel)
    {
        const auto p = inWindow(wheel(), inWheel).toInt();
        return windowImage.getPixelAt(p.x, p.y);
    }
};
