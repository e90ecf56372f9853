#include "modules/StepLane.h"

#include "engine/ParameterFamilies.h"
#include "look/Palette.h"
#include "modules/StepValueBox.h"

namespace
{
constexpr float chanceWidth = 4.0f;
} // namespace

StepLane::StepLane(const std::vector<RawValues::Beat>& moduleSteps, StepSelector& stepRow)
    : row(stepRow), steps(moduleSteps)
{
    drawn.reserve(steps.size());
    latest.reserve(steps.size());
    setComponentID("stepLane");
    setInterceptsMouseClicks(false, false);
}

StepLane::~StepLane() = default;

template <typename Visit> void StepLane::forEachShown(Visit&& visit) const
{
    for (int number = 1; number <= row.getNumSteps(); ++number)
    {
        auto& step = row.getStep(number);
        if (!step.isVisible())
            continue;

        const auto& values = steps[static_cast<std::size_t>(number - 1)];
        visit(Shown{step.getBounds().withY(0).withHeight(getHeight()),
                    StepValueBox::velocity.unitsOf(values.velocity->load()),
                    ParameterFamilies::noteLength.clamp(values.noteLength->load()),
                    StepValueBox::chance.unitsOf(values.chance->load())});
    }
}

void StepLane::refresh()
{
    // What is shown is taken in here alone, so a paint of any part of the lane draws the same steps.
    latest.clear();
    forEachShown([this](const Shown& shown) { latest.push_back(shown); });

    if (latest != drawn)
    {
        std::swap(latest, drawn);
        repaint();
    }
}

void StepLane::paint(juce::Graphics& g)
{
    for (const auto& step : drawn)
    {
        const auto slot = step.slot.toFloat();
        g.setColour(Palette::white);
        g.fillRoundedRectangle(slot, 3.0f);

        if (step.velocity == 0)
        {
            g.setColour(Palette::ink);
            g.fillRect(slot.withSizeKeepingCentre(slot.getWidth() * 0.5f, 2.0f));
            continue;
        }

        // Louder is taller, longer is wider: an accent stands out at a glance.
        const auto inner = slot.reduced(2.0f);
        const auto height = juce::jmax(1.0f, inner.getHeight() * static_cast<float>(step.velocity) / 127.0f);
        const auto width = juce::jmax(2.0f, inner.getWidth() * step.length);
        g.setColour(Palette::deepGreen);
        g.fillRect(inner.withTop(inner.getBottom() - height).withWidth(width));

        // A chance below 100 % shows at the right edge, cut out of a velocity bar that reaches it.
        if (step.chance < 100)
        {
            const auto chanceBar = inner.withLeft(inner.getRight() - chanceWidth);
            g.setColour(Palette::white);
            g.fillRect(chanceBar.withLeft(chanceBar.getX() - 1.0f));
            g.setColour(Palette::toggleGreen);
            g.fillRect(chanceBar.withTop(chanceBar.getBottom() -
                                         chanceBar.getHeight() * static_cast<float>(step.chance) / 100.0f));
        }
    }
}
