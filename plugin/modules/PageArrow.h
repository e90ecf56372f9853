#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One of the step row's page arrows: a raised triangle in ink, flat and faint while there is no page that
// way (disabled).
class PageArrow : public juce::Button
{
public:
    // `turns` rotates a right-pointing arrow: 0.5 points left.
    PageArrow(const juce::String& name, float turns);
    ~PageArrow() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Path triangle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PageArrow)
};
