#include "PanelFixture.h"

namespace Ids = ParameterIds;

namespace
{
using Panel = PanelFixture;

// Hears every command that reaches it, and takes each.
struct CommandSpy : juce::Component, CommandHandler
{
    bool carryOut(WindowCommand command, juce::Component& from) override
    {
        heard.emplace_back(command, &from);
        return true;
    }

    std::vector<std::pair<WindowCommand, juce::Component*>> heard;
};
} // namespace

// The dot menu's commands go to the nearest handler above the panel (the module row, in the window), which
// does their work; the panel does none of it, and outside any handler they do nothing. A typed selection is
// the panel's own: its step row is made again and nothing goes further up.
TEST_F(Panel, CommandsGoToTheNearestHandlerThatTakesThem)
{
    auto& dotMenu = page.dotMenu();
    raw(Ids::numberOfModules) = 3.0f;

    dotMenu.chooseItem(DotMenu::deleteItem);
    dotMenu.chooseItem(DotMenu::copyItem);
    EXPECT_EQ(moduleValue(Ids::moduleTurnedOn), 1.0f);
    EXPECT_EQ(raw(Ids::numberOfModules), 3.0f);

    CommandSpy spy;
    window.addAndMakeVisible(spy);
    spy.setBounds(panel.getBounds());
    spy.addAndMakeVisible(panel);
    panel.setTopLeftPosition(0, 0);

    dotMenu.chooseItem(DotMenu::deleteItem);
    dotMenu.chooseItem(0); // a dismissed menu
    dotMenu.chooseItem(DotMenu::copyItem);
    typeInto(page.selectionLabel(), "6");

    using Heard = std::pair<WindowCommand, juce::Component*>;
    EXPECT_EQ(spy.heard, (std::vector<Heard>{{WindowCommand::deleteModule, &dotMenu},
                                             {WindowCommand::copyModule, &dotMenu}}));
    EXPECT_EQ(moduleValue(Ids::moduleTurnedOn), 1.0f);
    EXPECT_EQ(raw(Ids::numberOfModules), 3.0f);
    EXPECT_EQ(page.stepRow().getNumSteps(), 6);
}

TEST_F(Panel, StripsNotCoveredByChildrenBelongToThePanel)
{
    const juce::Point<int> panelPoints[] = {{205, 100}, {200, 300}, {3, 300}, {100, 372}};
    const juce::Point<int> childPoints[] = {{96, 20}, {60, 235}, {100, 300}, {100, 345}, {180, 10}};

    for (const auto& p : panelPoints)
        EXPECT_EQ(window.getComponentAt(panel.getBounds().getPosition() + p), &panel) << p.toString();
    for (const auto& p : childPoints)
        EXPECT_NE(window.getComponentAt(panel.getBounds().getPosition() + p), &panel) << p.toString();
}

TEST_F(Panel, DotMenuGreysUnderThePointer)
{
    auto& dotMenu = page.dotMenu();
    const auto dotAt = [&] { return snapshot(dotMenu).getPixelAt(12, 12); };

    EXPECT_EQ(dotAt(), juce::Colour(0, 0, 0));
    moveTo(dotMenu, {12.0f, 12.0f});
    EXPECT_EQ(dotAt(), juce::Colour(113, 113, 113));
    moveTo(panel, {100.0f, 372.0f});
    EXPECT_EQ(dotAt(), juce::Colour(0, 0, 0));
}
