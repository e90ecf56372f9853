/*
 * Draws a numbered button that stays filled once clicked. A click sets its selected flag and then
 * calls the callback with the button and its number; nothing here clears the flag on other
 * buttons, so whoever owns them must call setStateOff(). Painting reads the selected and playing
 * flags independently, so a step can show both at once.
 */
#include "modules/Step.h"

#include "look/Palette.h"

Step::Step(int number, std::function<void(Step*, int)> clicked)
    : juce::Button("0"), selected(number == 1), selectedColour(Palette::selectionGreen),
      hoverColour(Palette::hoverGreen), unselectedColour(Palette::white)
{
    numberLabel.setText(juce::String(number), juce::dontSendNotification);
    numberLabel.setFont(juce::Font(16.0f, juce::Font::plain));
    numberLabel.setJustificationType(juce::Justification::centred);
    numberLabel.setBorderSize({});
    numberLabel.setComponentID("number");
    setComponentID("step" + juce::String(number));
    numberLabel.setColour(juce::Label::textColourId, Palette::ink);
    // The label covers the whole button, so it has to let the mouse through or clicks would never
    // reach the button.
    numberLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(numberLabel);
    setInterceptsMouseClicks(true, false);

    onClick = [this, number, clicked]
    {
        // Set before the callback runs, so a callback that clears every step must spare the one it
        // is handed.
        selected = true;
        clicked(this, number);
    };
}

Step::~Step() = default;

void Step::fill(juce::Graphics& g, juce::Colour colour)
{
    g.setColour(colour);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(drawingArea, 5.0f);
}

void Step::enabledState(juce::Graphics& g)
{
    fill(g, selectedColour);
}

void Step::hoverState(juce::Graphics& g)
{
    fill(g, hoverColour);
}

void Step::disabledState(juce::Graphics& g)
{
    fill(g, unselectedColour);
}

void Step::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // Being chosen wins over the mouse being over it, so a chosen step shows no hover colour.
    if (selected)
        enabledState(g);
    else if (highlighted)
        hoverState(g);
    else
        disabledState(g);

    if (playing)
    {
        g.setColour(Palette::playhead);
        g.fillRoundedRectangle(drawingArea.withTop(drawingArea.getBottom() - 5.0f), 2.5f);
    }
}

void Step::resized()
{
    drawingArea = getLocalBounds().toFloat();
    numberLabel.setBounds(getLocalBounds());

    // Two digits in a narrow button of a paged row still fit, whole.
    if (numberLabel.getText().length() > 1)
        numberLabel.setFont(
            juce::Font(juce::jmin(16.0f, 0.7f * static_cast<float>(getWidth())), juce::Font::plain));
}
