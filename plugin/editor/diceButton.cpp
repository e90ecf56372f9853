/*
 * Gives the pattern a new seed at each click: newSeed() picks one from the stored value, and
 * WindowEdits stores it as an edit coming from this button.
 */
#include "editor/diceButton.h"

#include "engine/ParameterFamilies.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"
#include "modules/StoredValues.h"
#include "modules/WindowEdits.h"

namespace
{
// The icon fills most of the button, so it reads at a glance.
const juce::Rectangle<float> iconArea{5.0f, 5.0f, 15.0f, 15.0f};
} // namespace

diceButton::diceButton(juce::AudioProcessorValueTreeState& state)
    : DrawnButton({0.0f, 0.0f, 25.0f, 25.0f}, 5.0f, {fittedGlyph(ArtworkPaths::diceSymbol, iconArea)},
                  {Palette::selectionGreen, Palette::panelGreen, Palette::white, Palette::ink}),
      seed(*RawValues::find(storedValuesOf(state), ParameterIds::patternSeed))
{
    setTooltip("Roll the dice: steps left to chance play anew");
}

float diceButton::newSeed(float current, juce::Random& randomness)
{
    const auto seeds = static_cast<int>(ParameterFamilies::patternSeed.maximum) + 1;
    const auto now = juce::jlimit(0, seeds - 1, static_cast<int>(current));
    // The step added runs from 1 to seeds - 1, so the sum never wraps back to `now`: with 10 seeds
    // and 9 current, 10 to 18 become 0 to 8.
    return static_cast<float>((now + 1 + randomness.nextInt(seeds - 1)) % seeds);
}

void diceButton::clicked()
{
    WindowEdits::store(*this, seed, newSeed(seed.load(), random));
}
