/*
 * Paints a label's background and then, unless it is being edited, each line of its text in its
 * own strip of a centred block.
 */
#include "look/FittedLinesLook.h"

void FittedLinesLook::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));

    // The open editor shows the text, which would otherwise appear twice.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont(label);
    const auto lines = juce::StringArray::fromLines(label.getText());
    const auto lineHeight = juce::roundToInt(font.getHeight());
    auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // Three lines of height 12 make a block of 36.
    area = area.withSizeKeepingCentre(area.getWidth(), lineHeight * lines.size());

    g.setColour(
        label.findColour(juce::Label::textColourId).withMultipliedAlpha(label.isEnabled() ? 1.0f : 0.5f));
    g.setFont(font);
    for (const auto& line : lines)
        g.drawFittedText(line, area.removeFromTop(lineHeight), label.getJustificationType(), 1,
                         label.getMinimumHorizontalScale());
}
