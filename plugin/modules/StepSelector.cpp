/*
 * Builds a row of numbered step buttons, lays them out on one page or several, and passes clicks
 * on to the owner's callback. generateSteps replaces the buttons while a page turn only moves
 * them; both end in resized, which picks the visible steps, places them and then calls onLaidOut.
 * The playhead's number is kept apart from the buttons, so it survives a rebuild.
 */
#include "modules/StepSelector.h"

#include "engine/ParameterFamilies.h"
#include "look/Palette.h"

#include <cmath>

namespace
{
constexpr int gap = 5;
constexpr int pagedGap = 3;
constexpr int arrowWidth = 14;
} // namespace

float StepSelector::stepsFor(float selection)
{
    // The fraction is dropped after the clamp: a selection of 4.7 within the range shows 4 steps.
    return std::floor(ParameterFamilies::selectionOfBeats.clamp(selection));
}

StepSelector::StepSelector(int numberOfSteps, std::function<void(int)> stepChosen)
    : previousPage("previousSteps", 0.5f), nextPage("nextSteps", 0.0f),
      selectionCallback(std::move(stepChosen)), background(0.0115967f, 0.5f, 177.102f, 34.5f),
      backgroundColour(Palette::panelGreen)
{
    for (auto* arrow : {&previousPage, &nextPage})
    {
        arrow->setComponentID(arrow->getName());
        // Added without being made visible; resized shows the arrows once the row is paged.
        addChildComponent(*arrow);
    }
    previousPage.setTooltip("Previous steps");
    nextPage.setTooltip("Next steps");
    previousPage.onClick = [this] { showPage(page - 1); };
    nextPage.onClick = [this] { showPage(page + 1); };
    // onLaidOut is still empty here, so this first layout notifies nobody.
    generateSteps(static_cast<float>(numberOfSteps));
}

int StepSelector::lastPage() const
{
    // Pages count from 0: 9 steps give (9 - 1) / 6 = 1, 12 still give 1, and 13 give 2.
    return isPaged() ? (static_cast<int>(steps.size()) - 1) / stepsPerPage : 0;
}

void StepSelector::showPage(int newPage)
{
    page = juce::jlimit(0, lastPage(), newPage);
    resized();
}

StepSelector::~StepSelector() = default;

void StepSelector::generateSteps(float numberOfSteps)
{
    // This destroys the old buttons, so a reference taken earlier from getStep is no longer valid.
    steps.clear();

    for (int number = 1; static_cast<float>(number) <= numberOfSteps; ++number)
        steps.emplace_back(new Step(number, [this](Step* clicked, int n) { stepClicked(clicked, n); }));

    for (auto& step : steps)
        addAndMakeVisible(*step);

    // Steps made again keep the playhead's mark.
    setPlayingStep(playingStep);
    // The old page could lie past the end of the new row.
    page = 0;
    resized();
}

void StepSelector::setPlayingStep(int number)
{
    playingStep = number;
    // Ends as the step that carried the mark until now, or 0 when none did.
    int before = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const auto stepNumber = static_cast<int>(i) + 1;
        if (steps[i]->isPlaying())
            before = stepNumber;
        steps[i]->setPlaying(stepNumber == number);
    }

    if (before != number)
        repaint(playheadArea(before, number));
}

// The steps whose mark changes are drawn again as one area, as the wheel's segments are.
juce::Rectangle<int> StepSelector::playheadArea(int from, int to) const
{
    // A number of 0, one past the end or a step on another page adds nothing. Going from step 8
    // back to 1 covers the whole unpaged row, as the union spans everything between.
    juce::Rectangle<int> area;
    for (const auto number : {from, to})
        if (number > 0 && number <= getNumSteps())
            if (const auto& step = *steps[static_cast<std::size_t>(number - 1)]; step.isVisible())
                area = area.getUnion(step.getBounds());
    return area;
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

    previousPage.setVisible(isPaged());
    nextPage.setVisible(isPaged());

    auto first = std::size_t{0};
    auto shown = steps.size();
    auto spacing = gap;

    if (isPaged())
    {
        previousPage.setBounds(area.removeFromLeft(arrowWidth));
        nextPage.setBounds(area.removeFromRight(arrowWidth));
        previousPage.setEnabled(page > 0);
        nextPage.setEnabled(page < lastPage());
        area.reduce(pagedGap, 0);
        first = static_cast<std::size_t>(page * stepsPerPage);
        // The last page may be short: with 14 steps, page 2 starts at index 12 and shows min(6, 14
        // - 12) = 2.
        shown = std::min(static_cast<std::size_t>(stepsPerPage), steps.size() - first);
        spacing = pagedGap;
    }

    // A paged row is divided by six even on a short last page, so buttons keep their width from
    // page to page.
    const auto slots = static_cast<float>(isPaged() ? stepsPerPage : static_cast<int>(shown));
    const auto width =
        (static_cast<float>(area.getWidth()) - static_cast<float>(spacing) * (slots - 1.0f)) / slots;
    int x = area.getX();

    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        auto& step = *steps[i];
        const bool onPage = i >= first && i < first + shown;
        step.setVisible(onPage);

        if (!onPage)
            continue;

        step.setBounds(x, area.getY(), static_cast<int>(width), area.getHeight());
        // The fraction is dropped again at each step. Five steps in 168 pixels are (168 - 20) / 5
        // = 29.6 wide, so they are drawn 29 wide and start at 5, 39, 73 and so on.
        x = static_cast<int>(static_cast<float>(x + spacing) + width);
    }

    // Called last, so the listener reads the final bounds and visibility.
    if (onLaidOut)
        onLaidOut();
}
