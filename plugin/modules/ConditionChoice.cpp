/*
 * Shows the chosen step's condition as text and lets a pop-up menu change it. clicked builds and
 * shows the menu and passes the answer to chooseItem, which writes the code to each value the
 * targets give and then refreshes from the store. Conditions are integer codes held as floats.
 */
#include "modules/ConditionChoice.h"

#include "engine/StepDecision.h"
#include "look/Palette.h"
#include "modules/WindowEdits.h"

namespace
{
// Widths cut from the left for the caption and from the right for the arrow; a button 87 wide
// leaves 58 for the text.
constexpr float captionWidth = 18.0f;
constexpr float arrowWidth = 11.0f;
} // namespace

ConditionChoice::ConditionChoice(const StepTargets& stepTargets) : juce::Button({}), targets(stepTargets)
{
    Palette::setMenuColours(menuLook);
    setTooltip("When the step plays: always, in the first pass or not, with fill or without, after the step "
               "before played or not, or in pass A of every B");
    refresh();
}

ConditionChoice::~ConditionChoice() = default;

juce::PopupMenu ConditionChoice::menu()
{
    using namespace StepDecision;
    const auto item = [this](juce::PopupMenu& into, int code)
    { into.addItem(code + 1, textOf(code), true, code == shown); };

    juce::PopupMenu all;
    for (int code = always; code < firstRatio; ++code)
        item(all, code);

    all.addSeparator();
    // One submenu for each b: b = 3 holds the pairs {1, 3}, {2, 3} and {3, 3}.
    for (int b = 2; b <= largestRatio; ++b)
    {
        juce::PopupMenu ratios;
        for (int a = 1; a <= b; ++a)
            item(ratios, codeOf({a, b}));
        // Relies on the codes of one b being consecutive and rising with a, so that this range
        // covers just this submenu.
        const auto holdsShown = shown >= codeOf({1, b}) && shown <= codeOf({b, b});
        all.addSubMenu(textOf(codeOf({1, b})) + " - " + textOf(codeOf({b, b})), ratios, true, nullptr,
                       holdsShown);
    }
    // The menu does not own its look, so this button must outlive the menu it returns.
    all.setLookAndFeel(&menuLook);
    return all;
}

void ConditionChoice::clicked()
{
    chooseItem(menu().show());
}

void ConditionChoice::chooseItem(int item)
{
    // Items 1 to numberOfConditions stand for codes 0 to numberOfConditions - 1; other IDs store
    // nothing.
    if (item <= 0 || item > StepDecision::numberOfConditions)
        return;

    for (auto* value : targets.values(&RawValues::Beat::condition))
        WindowEdits::store(*this, *value, static_cast<float>(item - 1));
    refresh();
}

void ConditionChoice::refresh()
{
    const auto code = StepDecision::legalCondition(targets.chosenValue(&RawValues::Beat::condition).load());
    // The text test lets the first call through: shown starts at 0, so a stored code of 0 would
    // otherwise leave the button blank.
    if (code == shown && text.isNotEmpty())
        return;

    shown = code;
    text = StepDecision::textOf(code);
    repaint();
}

void ConditionChoice::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    auto area = getLocalBounds().toFloat();
    g.setColour(highlighted ? Palette::hoverGreen : Palette::white);
    g.fillRoundedRectangle(area, 5.0f);

    g.setColour(Palette::ink);
    g.setFont(juce::Font(10.0f, juce::Font::bold));
    g.drawText("IF", area.removeFromLeft(captionWidth), juce::Justification::centred);

    // A small downward arrowhead says a menu opens.
    const auto arrow = area.removeFromRight(arrowWidth).withSizeKeepingCentre(6.0f, 4.0f);
    juce::Path head;
    head.addTriangle(arrow.getTopLeft(), arrow.getTopRight(), {arrow.getCentreX(), arrow.getBottom()});
    g.fillPath(head);

    g.setFont(juce::Font(11.0f, juce::Font::plain));
    g.drawText(text, area, juce::Justification::centred);
}
