/*
 * Tests one beat panel through its page and window: what the dot menu changes and which callbacks
 * it fires, which points belong to the panel itself, and how the menu's dots change colour under
 * the pointer.
 */
#include "PanelFixture.h"

namespace Ids = ParameterIds;

namespace
{
using Panel = PanelFixture;
} // namespace

TEST_F(Panel, DeleteAndCopyAreHandedToTheList)
{
    int deletions = 0;
    int copies = 0;
    panel.onDeleted = [&] { ++deletions; };
    panel.onCopyRequested = [&] { ++copies; };

    auto& dotMenu = page.dotMenu();
    // Three modules leave room to delete one: the count drops to 2, the module turns off and
    // onDeleted fires once.
    raw(Ids::numberOfModules) = 3.0f;

    dotMenu.chooseItem(DotMenu::deleteItem);
    EXPECT_EQ(moduleValue(Ids::moduleTurnedOn), 0.0f);
    EXPECT_EQ(raw(Ids::numberOfModules), 2.0f);
    EXPECT_FALSE(panel.getModuleOnState());
    EXPECT_EQ(deletions, 1);

    // The first deletion turned the module off, so it is turned on again; with a count of 1 the
    // same command must change nothing.
    panel.setModuleOnState(true);
    raw(Ids::numberOfModules) = 1.0f;
    dotMenu.chooseItem(DotMenu::deleteItem);
    EXPECT_EQ(moduleValue(Ids::moduleTurnedOn), 1.0f) << "the last module stays";
    EXPECT_EQ(raw(Ids::numberOfModules), 1.0f);
    EXPECT_EQ(deletions, 1);

    dotMenu.chooseItem(0); // a dismissed menu
    EXPECT_EQ(moduleValue(Ids::moduleTurnedOn), 1.0f);
    EXPECT_EQ(copies, 0);

    dotMenu.chooseItem(DotMenu::copyItem);
    EXPECT_EQ(copies, 1);
}

TEST_F(Panel, StripsNotCoveredByChildrenBelongToThePanel)
{
    // Points are relative to the panel's top left corner; the checks below add its position to get
    // window coordinates.
    const juce::Point<int> panelPoints[] = {{205, 100}, {200, 300}, {3, 300}, {100, 370}};
    const juce::Point<int> childPoints[] = {{96, 20}, {60, 235}, {100, 300}, {100, 345}, {180, 10}};

    for (const auto& p : panelPoints)
        EXPECT_EQ(window.getComponentAt(panel.getBounds().getPosition() + p), &panel) << p.toString();
    for (const auto& p : childPoints)
        EXPECT_NE(window.getComponentAt(panel.getBounds().getPosition() + p), &panel) << p.toString();
}

TEST_F(Panel, DotMenuGreysUnderThePointer)
{
    auto& dotMenu = page.dotMenu();
    // Takes a new snapshot on each call, so each check sees the current hover state.
    const auto dotAt = [&] { return snapshot(dotMenu).getPixelAt(12, 12); };

    EXPECT_EQ(dotAt(), juce::Colour(0, 0, 0));
    moveTo(dotMenu, {12.0f, 12.0f});
    EXPECT_EQ(dotAt(), juce::Colour(113, 113, 113));
    // This point is one of the bare panel strips listed in the test above, so the pointer really
    // leaves the menu.
    moveTo(panel, {100.0f, 370.0f});
    EXPECT_EQ(dotAt(), juce::Colour(0, 0, 0));
}
