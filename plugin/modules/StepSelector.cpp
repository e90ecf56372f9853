#include "StepSelector.h"

#include "Palette.h"

namespace
{
constexpr int gap = 5;
} // namespace

StepSelector::StepSelector(juce::AudioProcessorValueTreeState&, int numberOfSteps,
                           std::function<void(int)> stepChosen)
    : selectionCallback(std::move(stepChosen)), background(0.0115967f, 0.5f, 177.102f, 34.5f),
      backgroundColour(Palette::panelGreen)
{
    generateSteps(static_cast<float>(numberOfSteps));
}

StepSelector::~StepSelector() = default;

void StepSelector::generateSteps(float numberOfSteps)
{
    steps.clear();

    for (int number = 1; static_cast<float>(number) <= numberOfSteps; ++number)
        steps.emplace_back(new Step(number, [this](Step* clicked, int n) { stepClicked(clicked, n); }));

    for (auto& step : steps)
        addAndMakeVisible(*step);

    resized();
}

void StepSelector::stepClicked(Step* clicked, int number)
{
    for (auto& step : steps)
        if (step.get() != clicked)
            step->setStateOff();

    selectionCallback(number);
}

void StepSelector::paint(juce::Graphics& g)
{
    g.setColour(backgroundColour);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(background, 5.0f);
}

void StepSelector::resized()
{
    auto area = getLocalBounds();
    area.removeFromBottom(5);
    area.removeFromTop(5);
    area.removeFromLeft(5);
    area.removeFromRight(5);

    const auto count = static_cast<float>(steps.size());
    const auto width =
        (static_cast<float>(area.getWidth()) - static_cast<float>(gap) * (count - 1.0f)) / count;
    int x = area.getX();

    for (auto& step : steps)
    {
        step->setBounds(x, area.getY(), static_cast<int>(width), area.getHeight());
        x = static_cast<int>(static_cast<float>(x + gap) + width);
    }
}
