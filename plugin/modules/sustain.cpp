/*
 * Shows one stored step value as a two-state button: a click writes 1 or 0 into the atomic it was
 * given, and refresh carries changes made elsewhere back into the toggle state. Painting hands
 * that state and the hover flag to ButtonLook, and the three state methods draw the same shape,
 * icon and word in different colours.
 */
#include "modules/sustain.h"

#include "look/ArtworkPaths.h"
#include "look/ButtonLook.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

namespace
{
const juce::Rectangle<float> switchArea{0.511292f, -0.000244141f, 177.603f, 22.0f};
constexpr float cornerSize = 5.0f;

juce::Path artwork(const char* pathString)
{
    juce::Path path;
    path.restoreFromString(pathString);
    return path;
}
} // namespace

// The pointer is kept and used by later clicks and refreshes, so the atomic must outlive the
// button.
sustain::sustain(std::atomic<float>* stepSustain)
    : value(stepSustain), hoverArea(switchArea), onArea(switchArea), offArea(switchArea),
      hoverIcon(artwork(ArtworkPaths::cycleIcon)), onIcon(hoverIcon), offIcon(hoverIcon),
      hoverWord(artwork(ArtworkPaths::sustainWord)), onWord(hoverWord), offWord(hoverWord),
      hoverColour(Palette::panelGreen), glyphColour(Palette::ink), onColour(Palette::toggleGreen),
      offColour(Palette::white)
{
    setComponentID("sustain");
    setToggleState(stepSustain->load() != 0.0f, juce::dontSendNotification);

    onClick = [this, stepSustain]
    {
        WindowEdits::store(*this, *stepSustain, getToggleState() ? 1.0f : 0.0f);
        repaint();
    };
}

sustain::~sustain() = default;

void sustain::OnState(juce::Graphics& g)
{
    ButtonLook::draw(g, onArea, cornerSize, onColour, glyphColour, {&onIcon, &onWord});
}

void sustain::HoverState(juce::Graphics& g)
{
    ButtonLook::draw(g, hoverArea, cornerSize, hoverColour, glyphColour, {&hoverIcon, &hoverWord});
}

void sustain::OffState(juce::Graphics& g)
{
    ButtonLook::draw(g, offArea, cornerSize, offColour, glyphColour, {&offIcon, &offWord});
}

void sustain::refresh()
{
    const bool on = value->load() != 0.0f;
    // No notification is sent, so following the stored value does not run onClick and write it
    // back.
    if (getToggleState() != on)
        setToggleState(on, juce::dontSendNotification);
}

void sustain::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    ButtonLook::paint(*this, g, getToggleState(), highlighted);
}
