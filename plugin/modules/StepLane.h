#pragma once

#include "engine/RawValues.h"
#include "modules/StepSelector.h"

#include <utility>
#include <vector>

// A strip under the step controls showing, under each step the step row shows, that step's velocity as the
// height of its bar and its note length as the bar's width, and a chance below 100 % as a lighter bar at
// the right edge, as tall as the chance; a rest (velocity 0) shows as a dash. It draws
// again only when what it shows changes, and leaves the pointer to the panel (whose margin drags it).
class StepLane : public juce::Component
{
public:
    // `steps` holds every step of the module slot and outlives the lane.
    StepLane(const std::vector<RawValues::Beat>& steps, StepSelector& stepRow);
    ~StepLane() override;

    void refresh();

    void paint(juce::Graphics& g) override;
    void resized() override { refresh(); }

private:
    struct Shown
    {
        juce::Rectangle<int> slot;
        int velocity;
        float length;
        int chance;
        bool operator==(const Shown& other) const
        {
            return slot == other.slot && velocity == other.velocity && length == other.length &&
                   chance == other.chance;
        }
    };

    // Calls visit(shown) for each step the row shows, in order.
    template <typename Visit> void forEachShown(Visit&& visit) const;

    StepSelector& row;
    const std::vector<RawValues::Beat>& steps;
    std::vector<Shown> drawn;
    std::vector<Shown> latest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepLane)
};
