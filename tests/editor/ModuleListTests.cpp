/*
 * Drives the row of module panels through simulated clicks, drags and menu choices, then checks
 * the result on screen, in the raw parameters and, for playing order, in the notes the engine
 * produces. The fixture puts the list into a viewport on the desktop, and both the list and the
 * engine work on the same processor's parameters. Tests that write parameters directly must call
 * resized() or refresh() before looking at panels. Slots are the fixed parameter sets 0 to 31,
 * while positions are places in the row, and dragging makes the two differ.
 */
#include "BlockRunner.h"
#include "DesktopFixture.h"
#include "TemporaryHome.h"
#include "WindowPage.h"
#include "engine/ParameterIds.h"
#include "modules/pluginBounds.h"

#include <functional>

namespace Ids = ParameterIds;

namespace
{
struct ModuleList : DesktopFixture
{
    // Declared first, so it is constructed before the viewport and the list and destroyed after
    // them.
    TemporaryHome temporaryHome;
    std::shared_ptr<juce::Viewport> viewport = std::make_shared<juce::Viewport>();
    std::unique_ptr<pluginBounds> list;

    void SetUp() override
    {
        list = std::make_unique<pluginBounds>(processor.getValueTreeState(), viewport);
        // Passing false leaves ownership with the unique_ptr; with true the viewport would delete
        // the list as well.
        viewport->setViewedComponent(list.get(), false);
        // The width starts at 0 because the row works out its own during layout; only the height
        // is given.
        list->setSize(0, 390);
        show(*viewport, {0, 0, 1000, 400});
        list->resized();
    }

    void TearDown() override
    {
        DesktopFixture::TearDown();
        // Members are destroyed in reverse order, the list before the viewport, so the viewport
        // lets go of the list here while both still exist.
        viewport->setViewedComponent(nullptr, false);
    }

    std::vector<int> shownSlots() { return WindowPage::shownSlots(*list); }

    // Switches exactly the given slots on and keeps numberOfModules equal to their count. The read
    // order is left alone, so an earlier drag still shows afterwards.
    void turnOn(std::initializer_list<int> slots)
    {
        for (int r = 0; r < 32; ++r)
            raw(Ids::module(Ids::moduleTurnedOn, r)) = 0.0f;
        for (const auto r : slots)
            raw(Ids::module(Ids::moduleTurnedOn, r)) = 1.0f;
        raw(Ids::numberOfModules) = static_cast<float>(slots.size());
        // Writing the raw values does not lay out the row, so this has to follow.
        list->resized();
    }

    // The card is looked up on every press because it moves along as the row grows; x = 108 is the
    // middle of its 216 pixels.
    void pressAdd() { click(page().addCard(), {108.0f, 100.0f}); }

    // The first note of each module the loop plays, in playing order, one bar each.
    std::vector<int> firstNotesOfModules(int modules)
    {
        // A bar is 96000 samples, two seconds at 48000 Hz. Three modules therefore play 288000
        // samples, and the notes kept are those starting at 0, 96000 and 192000; notes later in a
        // bar are skipped.
        BlockRunner host{processor, 48000.0, 512};
        host.play(static_cast<juce::int64>(modules) * 96000, {512});
        std::vector<int> notes;
        for (const auto& on : notesOf(host.events, true))
            if (on.sample % 96000 == 0)
                notes.push_back(on.message.getNoteNumber());
        return notes;
    }

    WindowPage page() const { return WindowPage(*list); }
    BeatModule& panelForSlot(int slot) const { return page().panel(slot); }

    // Presses on a panel's margin right of its wheel and drags by the given horizontal steps.
    void drag(BeatModule& panel, std::initializer_list<float> steps)
    {
        dragAcross(panel, {205.0f, 100.0f}, steps);
    }

    // Entry p holds the slot played at position p, so {1, 2, 0} means slot 1 comes first.
    std::vector<float> readOrder(int count)
    {
        std::vector<float> order;
        for (int p = 0; p < count; ++p)
            order.push_back(raw(Ids::module(Ids::moduleReadOrder, p)));
        return order;
    }
};
} // namespace

TEST_F(ModuleList, FreshInstanceShowsThreePanelsAndTheAddCard)
{
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2}));
    // Panels are 216 wide with a gap of 10, so each starts 226 after the one before: 27, 253, 479.
    // The card has 10 more in front of it: 479 + 226 + 10 = 715.
    EXPECT_EQ(list->getModule(0).getBounds(), juce::Rectangle<int>(27, 0, 216, 390));
    EXPECT_EQ(list->getModule(1).getX(), 253);
    EXPECT_EQ(list->getModule(2).getX(), 479);
    EXPECT_EQ(page().addCard().getBounds(), juce::Rectangle<int>(715, 0, 216, 390));
    EXPECT_EQ(list->getWidth(), 941);
    EXPECT_FALSE(viewport->canScrollHorizontally());

    pressAdd();
    // One more panel adds 226 to 941, which exceeds the viewport's width of 1000 and makes it
    // scroll.
    EXPECT_EQ(list->getWidth(), 1167);
    EXPECT_TRUE(viewport->canScrollHorizontally());
}

TEST_F(ModuleList, AddTurnsOnThePanelBehindTheLastOne)
{
    raw(Ids::module(Ids::numberOfBeats, 3)) = 9.0f; // values left in the slot come back
    pressAdd();
    EXPECT_EQ(raw(Ids::numberOfModules), 4.0f);
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(raw(Ids::module(Ids::numberOfBeats, 3)), 9.0f);

    turnOn({0, 1, 2});
    WindowPage(panelForSlot(1)).dotMenu().chooseItem(DotMenu::deleteItem);
    list->resized();
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 2}));
    pressAdd();
    // Slot 1 is free again but is not reused: adding takes the slot behind the last shown panel,
    // so the new module also comes last in the row.
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 2, 3}));
}

// The dot menu's delete, carried out by the row: the panel is turned off and the row closes up; the last
// module stays.
TEST_F(ModuleList, DeleteTurnsAPanelOffButNeverTheLast)
{
    WindowPage(panelForSlot(1)).dotMenu().chooseItem(DotMenu::deleteItem);
    EXPECT_EQ(raw(Ids::module(Ids::moduleTurnedOn, 1)), 0.0f);
    EXPECT_EQ(raw(Ids::numberOfModules), 2.0f);
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 2}));
    EXPECT_EQ(panelForSlot(2).getX(), 253) << "laid out again";

    turnOn({2});
    WindowPage(panelForSlot(2)).dotMenu().chooseItem(DotMenu::deleteItem);
    EXPECT_EQ(raw(Ids::module(Ids::moduleTurnedOn, 2)), 1.0f);
    EXPECT_EQ(raw(Ids::numberOfModules), 1.0f);
    EXPECT_EQ(shownSlots(), (std::vector<int>{2}));
}

TEST_F(ModuleList, CopyPutsAnEqualModuleAtTheEnd)
{
    raw(Ids::module(Ids::numberOfBeats, 0)) = 7.0f;
    raw(Ids::beat(Ids::velocity, 0, 5)) = 0.3f;
    // Beat 32 lies beyond the 7 beats in use, so this checks that a copy carries over unused beats
    // too.
    raw(Ids::beat(Ids::octave, 0, 32)) = -2.0f;

    WindowPage(panelForSlot(0)).dotMenu().chooseItem(DotMenu::copyItem);

    EXPECT_EQ(raw(Ids::numberOfModules), 4.0f);
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(raw(Ids::module(Ids::numberOfBeats, 3)), 7.0f);
    EXPECT_EQ(raw(Ids::beat(Ids::velocity, 3, 5)), 0.3f);
    EXPECT_EQ(raw(Ids::beat(Ids::octave, 3, 32)), -2.0f);
    EXPECT_EQ(WindowPage(panelForSlot(3)).beatsLabel().getText(), "7");
    EXPECT_EQ(raw(Ids::module(Ids::numberOfBeats, 0)), 7.0f);
}

// Duplicate repeats the loop as it plays: the notes of two passes afterwards are the notes of the original
// pass, twice. Module r's first beat plays 36 + r, so the order is heard.
TEST_F(ModuleList, DuplicateRepeatsTheLoopAsItPlays)
{
    struct Case
    {
        const char* name;
        std::function<void(ModuleList&)> before;
    };
    const Case cases[] = {
        {"the default row", [](ModuleList&) {}},
        {"after deleting the first of three",
         [](ModuleList& f) { WindowPage(f.panelForSlot(0)).dotMenu().chooseItem(DotMenu::deleteItem); }},
        {"after a reorder",
         [](ModuleList& f) {
             f.drag(f.panelForSlot(0), {60.0f, 60.0f, 60.0f, 60.0f});
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        processor.run(PatternReplacer::Command::newBeat);
        list->refresh();
        // Every slot gets its own pitch, so a copy that failed to take over its source's beats
        // would be heard: slot 3 would play 39 where 36 is expected. For the default row, 36, 37,
        // 38 must become 36, 37, 38, 36, 37, 38.
        for (int r = 0; r < 32; ++r)
            raw(Ids::beat(Ids::semitone, r, 1)) = static_cast<float>(r);
        c.before(*this);

        // Must be recorded before duplicating, since it is the reference for both passes.
        const auto onePass = firstNotesOfModules(static_cast<int>(raw(Ids::numberOfModules).load()));
        const auto shownBefore = shownSlots();
        list->duplicateLoop();

        EXPECT_EQ(raw(Ids::numberOfModules), static_cast<float>(shownBefore.size() * 2));
        EXPECT_EQ(shownSlots().size(), shownBefore.size() * 2);
        auto twice = onePass;
        twice.insert(twice.end(), onePass.begin(), onePass.end());
        EXPECT_EQ(firstNotesOfModules(static_cast<int>(twice.size())), twice);
    }

    // With 17 modules there are not 17 free slots: refused.
    for (int r = 0; r < 32; ++r)
        raw(Ids::module(Ids::moduleTurnedOn, r)) = r < 17 ? 1.0f : 0.0f;
    raw(Ids::numberOfModules) = 17.0f;
    list->refresh();
    list->duplicateLoop();
    EXPECT_EQ(raw(Ids::numberOfModules), 17.0f);
    EXPECT_EQ(raw(Ids::module(Ids::moduleTurnedOn, 17)), 0.0f);
}

// Slots 1 to 30 are free in both cases, yet neither action may fall back on them.
TEST_F(ModuleList, NoRoomBehindTheLastModuleRefusesAddAndCopy)
{
    struct Case
    {
        const char* label;
        std::vector<int> on;
    };
    const Case cases[] = {{"last panel at position 31", {0, 31}}, {"no module on", {}}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (int r = 0; r < 32; ++r)
            raw(Ids::module(Ids::moduleTurnedOn, r)) = 0.0f;
        for (const auto r : c.on)
            raw(Ids::module(Ids::moduleTurnedOn, r)) = 1.0f;
        // The count stays at 1 even when no slot is on, which turnOn({}) would set to 0.
        raw(Ids::numberOfModules) = static_cast<float>(juce::jmax<std::size_t>(1, c.on.size()));
        const auto count = raw(Ids::numberOfModules).load();

        list->refresh();
        pressAdd();
        if (!c.on.empty())
        {
            WindowPage(panelForSlot(c.on.front())).dotMenu().chooseItem(DotMenu::copyItem);
        }

        EXPECT_EQ(raw(Ids::numberOfModules), count);
        // Slots 0 and 31 are left out because the first case has them on.
        for (int r = 1; r < 31; ++r)
            EXPECT_EQ(raw(Ids::module(Ids::moduleTurnedOn, r)), 0.0f) << r;
    }
}

TEST_F(ModuleList, DraggingSwapsPastHalfANeighbourAndRewritesThePlayingOrder)
{
    // Half of a panel's 216 pixels is 108, and the swap needs more than that: 108 still leaves the
    // order alone, 109 changes it.
    const std::pair<float, std::vector<int>> drags[] = {
        {107.0f, {0, 1, 2}}, {108.0f, {0, 1, 2}}, {109.0f, {1, 0, 2}}};
    for (const auto& [distance, expected] : drags)
    {
        turnOn({0, 1, 2});
        drag(panelForSlot(0), {distance});
        EXPECT_EQ(shownSlots(), expected) << distance;
        // turnOn does not restore the order, so the swap is undone by dragging slot 0 back from
        // the second position.
        if (expected.front() == 1)
            drag(panelForSlot(0), {-109.0f}); // back again
    }
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2}));

    // Two steps of 60 make 120, enough to pass 108, so four steps carry slot 0 past both
    // neighbours.
    drag(panelForSlot(0), {60.0f, 60.0f, 60.0f, 60.0f});
    EXPECT_EQ(shownSlots(), (std::vector<int>{1, 2, 0})) << "two swaps";
    EXPECT_EQ(readOrder(3), (std::vector<float>{1.0f, 2.0f, 0.0f}));

    // A new list shows the same order, and the engine plays slot 1 first.
    pluginBounds again{processor.getValueTreeState(), nullptr};
    again.setSize(0, 390);
    again.resized();
    // getModule counts positions in the row, while getRhythmNumber gives the slot shown there.
    EXPECT_EQ(again.getModule(0).getRhythmNumber(), 1);
    EXPECT_EQ(again.getModule(2).getRhythmNumber(), 0);

    for (int r = 0; r < 3; ++r)
        raw(Ids::beat(Ids::semitone, r, 1)) = static_cast<float>(r);
    BlockRunner host{processor, 48000.0, 512};
    host.play(48000, {512});
    const auto ons = notesOf(host.events, true);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons.front().message.getNoteNumber(), 37);
}

// Presses the same margin point that drag() uses, but without moving, so neither the row nor the
// stored order may change.
TEST_F(ModuleList, ClickOnAMarginChangesNothing)
{
    click(panelForSlot(1), {205.0f, 100.0f});
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(readOrder(3), (std::vector<float>{0.0f, 1.0f, 2.0f}));
}

TEST_F(ModuleList, PictureOfTheRowWithTheAddCard)
{
    savePicture(*viewport, "module-list");
    const auto image = snapshot(page().addCard());
    // This pixel near the card's top left corner is the only thing compared; the saved picture is
    // not checked here.
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour(211, 233, 217));
}
