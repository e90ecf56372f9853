#include "PanelFixture.h"
#include "engine/StepDecision.h"
#include "engine/qvMidiMessage.h"
#include "look/Palette.h"

namespace Ids = ParameterIds;

namespace
{
struct StepValuesPanel : PanelFixture
{
    // A drag on the box's value, `up` pixels upwards.
    void drag(juce::Component& box, float up, juce::ModifierKeys held = {})
    {
        dragUp(box, {45.0f, 10.0f}, up, held);
    }

    std::atomic<float>& velocity(int beat) { return beatValue(Ids::velocity, beat); }
    std::atomic<float>& length(int beat) { return beatValue(Ids::noteLength, beat); }
    std::atomic<float>& chance(int beat) { return beatValue(Ids::chance, beat); }
    std::atomic<float>& condition(int beat) { return beatValue(Ids::condition, beat); }

    // Six steps, five of them selected, the second chosen and "all" on.
    void allOnSecondOfFive()
    {
        moduleValue(Ids::numberOfBeats) = 6.0f;
        moduleValue(Ids::selectionOfBeats) = 5.0f;
        panel.refresh();
        click(page.stepRow().getStep(2), {9.0f, 12.0f});
        click(page.allSteps(), {15.0f, 10.0f});
        ASSERT_TRUE(page.stepValues().editsAllSteps());
    }
    static float midiVelocity(int byte) { return qvMidiMessage::velocityFor(byte); }
};
} // namespace

// A typed velocity is a MIDI velocity, a typed length a percentage of the step; out of range they are
// clamped, and shown as stored. A velocity of 0 reads as a rest.
TEST_F(StepValuesPanel, TypedValuesAreClampedAndShownAsStored)
{
    EXPECT_EQ(page.velocityLabel().getText(), "101") << "the default 0.8 plays as 101";
    EXPECT_EQ(page.lengthLabel().getText(), "50%");

    typeCases(page.velocityLabel(), velocity(1),
              {
                  {"100", true, midiVelocity(100), "100"},
                  {"200", true, 1.0f, "127"},
                  {"-5", true, 0.0f, "0 rest"},
                  {"64.6", true, midiVelocity(65), "65"},
                  {"abc", true, 0.0f, "0 rest"},
                  {"1", true, midiVelocity(1), "1"},
                  {"90", false, midiVelocity(1), "1"},
                  {"1e99", true, 1.0f, "127"},
                  {"0", true, 0.0f, "0 rest"},
              });
    typeCases(page.lengthLabel(), length(1),
              {
                  {"25", true, 0.25f, "25%"},
                  {"150", true, 1.0f, "100%"},
                  {"-3", true, 0.0f, "0%"},
                  {"33.33", true, 0.333f, "33.3%"},
                  {"x", true, 0.0f, "0%"},
                  {"12.5", true, 0.125f, "12.5%"},
                  {"80", false, 0.125f, "12.5%"},
              });
    EXPECT_EQ(velocity(2), 0.8f) << "only the chosen step";
}

// A drag up raises the value a unit a pixel (velocity) or a percent a pixel (length); with Shift a fifth or a
// tenth of that; past either end it stops there. Choosing another step moves the boxes to it.
TEST_F(StepValuesPanel, DragsMoveTheChosenStepCoarselyOrFinely)
{
    struct Case
    {
        bool isVelocity;
        float up;
        bool fine;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {true, 20.0f, false, midiVelocity(121), "121"},
        {true, 20.0f, true, midiVelocity(125), "125"},
        {true, 40.0f, false, 1.0f, "127"},
        {true, -200.0f, false, 0.0f, "0 rest"},
        {false, 20.0f, false, 0.7f, "70%"},
        {false, -20.0f, true, 0.68f, "68%"},
        {false, 100.0f, false, 1.0f, "100%"},
        {false, -150.0f, false, 0.0f, "0%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.isVelocity ? "velocity " : "length ") + juce::String(c.up) +
                     (c.fine ? " fine" : ""));
        drag(c.isVelocity ? static_cast<juce::Component&>(page.velocityBox()) : page.lengthBox(), c.up,
             c.fine ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_EQ(c.isVelocity ? velocity(1) : length(1), c.stored);
        EXPECT_EQ((c.isVelocity ? page.velocityLabel() : page.lengthLabel()).getText(), c.shown);
        EXPECT_EQ(page.velocityLabel().getCurrentTextEditor(), nullptr) << "a drag opens no editor";
    }

    click(page.stepRow().getStep(3), {9.0f, 12.0f});
    EXPECT_EQ(page.velocityLabel().getText(), "101");
    drag(page.velocityBox(), 10.0f);
    EXPECT_EQ(velocity(3), midiVelocity(111));
    EXPECT_EQ(velocity(1), 0.0f);
}

// With "all" on, an edit goes to every selected step of the module (not to steps past the selection): a typed
// value to each, a drag from each step's own value.
TEST_F(StepValuesPanel, AllAppliesEditsToEverySelectedStep)
{
    moduleValue(Ids::numberOfBeats) = 6.0f;
    moduleValue(Ids::selectionOfBeats) = 5.0f;
    panel.refresh();
    const float starts[] = {0.0f, midiVelocity(20), midiVelocity(120),
                            1.0f, midiVelocity(60), midiVelocity(60)};
    for (int beat = 1; beat <= 6; ++beat)
        velocity(beat) = starts[beat - 1];

    click(page.stepRow().getStep(2), {9.0f, 12.0f});
    click(page.allSteps(), {15.0f, 10.0f});
    EXPECT_TRUE(page.stepValues().editsAllSteps());

    drag(page.velocityBox(), 10.0f);
    const float dragged[] = {midiVelocity(10), midiVelocity(30), 1.0f, 1.0f,
                             midiVelocity(70), midiVelocity(60)};
    for (int beat = 1; beat <= 6; ++beat)
        EXPECT_EQ(velocity(beat), dragged[beat - 1]) << beat;
    EXPECT_EQ(page.velocityLabel().getText(), "30") << "the chosen step is shown";

    typeInto(page.lengthLabel(), "10");
    for (int beat = 1; beat <= 6; ++beat)
        EXPECT_EQ(length(beat), beat <= 5 ? 0.1f : 0.5f) << beat;

    click(page.allSteps(), {15.0f, 10.0f});
    typeInto(page.lengthLabel(), "90");
    EXPECT_EQ(length(2), 0.9f);
    EXPECT_EQ(length(1), 0.1f) << "with all off, the chosen step alone";
}

// The lane shows each shown step's velocity as its bar's height and its length as the bar's width; a rest
// shows a dash; a paged row pages the lane with it.
TEST_F(StepValuesPanel, LaneShowsEveryShownStepsVelocityAndLength)
{
    velocity(1) = 1.0f;
    length(1) = 1.0f;
    velocity(2) = midiVelocity(32);
    length(2) = 0.25f;
    velocity(3) = 0.0f;
    panel.refresh();

    auto& lane = page.stepLane();
    const auto image = snapshot(lane);
    const auto barOf = [&](int step)
    {
        const auto area = page.stepRow().getStep(step).getBounds();
        int height = 0;
        int width = 0;
        for (int y = 0; y < lane.getHeight(); ++y)
            height += image.getPixelAt(area.getX() + 3, y) == Palette::deepGreen ? 1 : 0;
        for (int x = area.getX(); x < area.getRight(); ++x)
            width += image.getPixelAt(x, lane.getHeight() - 3) == Palette::deepGreen ? 1 : 0;
        return std::pair{height, width};
    };

    const auto [loudHeight, longWidth] = barOf(1);
    const auto [softHeight, shortWidth] = barOf(2);
    EXPECT_GE(loudHeight, 12);
    EXPECT_NEAR(softHeight, loudHeight / 4, 2);
    EXPECT_GE(longWidth, 30);
    EXPECT_NEAR(shortWidth, longWidth / 4, 2);
    EXPECT_EQ(barOf(3), (std::pair{0, 0})) << "a rest has no bar";
    const auto restSlot = page.stepRow().getStep(3).getBounds();
    EXPECT_EQ(image.getPixelAt(restSlot.getCentreX(), lane.getHeight() / 2), Palette::ink) << "but a dash";
    EXPECT_EQ(window.getComponentAt(inWindow(lane, {20.0f, 9.0f}).toInt()), &panel)
        << "the strip under the controls still drags the panel";

    moduleValue(Ids::numberOfBeats) = 12.0f;
    moduleValue(Ids::selectionOfBeats) = 12.0f;
    velocity(7) = 0.0f;
    panel.refresh();
    click(page.nextSteps(), {7.0f, 12.0f});
    const auto paged = snapshot(lane);
    const auto firstSlot = page.stepRow().getStep(7).getBounds();
    EXPECT_EQ(paged.getPixelAt(firstSlot.getCentreX(), lane.getHeight() / 2), Palette::ink)
        << "step 7, a rest, now under the first button";
}

// A step's chance is typed or dragged in whole percent like its velocity (a percent a pixel, a fifth of one
// with Shift), clamped to 0-100 and shown as stored; with "all" on it goes to every selected step.
TEST_F(StepValuesPanel, ChanceIsTypedOrDraggedInWholePercent)
{
    EXPECT_EQ(page.chanceLabel().getText(), "100%") << "a step plays in every pass at first";

    typeCases(page.chanceLabel(), chance(1),
              {
                  {"50", true, 50.0f, "50%"},
                  {"150", true, 100.0f, "100%"},
                  {"-3", true, 0.0f, "0%"},
                  {"33.6", true, 34.0f, "34%"},
                  {"x", true, 0.0f, "0%"},
                  {"75", true, 75.0f, "75%"},
                  {"20", false, 75.0f, "75%"},
              });

    struct Case
    {
        float up;
        bool fine;
        float stored;
    };
    const Case drags[] = {
        {-20.0f, false, 55.0f}, {20.0f, true, 59.0f}, {100.0f, false, 100.0f}, {-300.0f, false, 0.0f}};
    for (const auto& c : drags)
    {
        SCOPED_TRACE(juce::String(c.up) + (c.fine ? " fine" : ""));
        drag(page.chanceBox(), c.up, c.fine ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        EXPECT_EQ(chance(1), c.stored);
        EXPECT_EQ(page.chanceLabel().getText(), juce::String(static_cast<int>(c.stored)) + "%");
    }
    EXPECT_EQ(chance(2), 100.0f) << "only the chosen step";

    allOnSecondOfFive();
    const float starts[] = {0.0f, 40.0f, 95.0f, 100.0f, 60.0f, 60.0f};
    for (int beat = 1; beat <= 6; ++beat)
        chance(beat) = starts[beat - 1];
    panel.refresh();
    EXPECT_EQ(page.chanceLabel().getText(), "40%") << "the chosen step";

    drag(page.chanceBox(), 10.0f);
    const float dragged[] = {10.0f, 50.0f, 100.0f, 100.0f, 70.0f, 60.0f};
    for (int beat = 1; beat <= 6; ++beat)
        EXPECT_EQ(chance(beat), dragged[beat - 1]) << beat;

    typeInto(page.chanceLabel(), "25");
    for (int beat = 1; beat <= 6; ++beat)
        EXPECT_EQ(chance(beat), beat <= 5 ? 25.0f : 60.0f) << beat;
}

// The condition's menu lists every condition in order, the ratios in a submenu for each count of passes,
// the shown one ticked; a choice is stored as its code, for every selected step with "all" on.
TEST_F(StepValuesPanel, ConditionIsChosenFromAMenuOfEveryCondition)
{
    auto& choice = page.conditionChoice();
    condition(1) = static_cast<float>(StepDecision::codeOf({2, 3}));
    panel.refresh();
    EXPECT_EQ(choice.shownCondition(), StepDecision::codeOf({2, 3}));

    std::vector<std::string> listed;
    int submenus = 0;
    int ticked = -1;
    const auto menu = choice.menu();
    for (juce::PopupMenu::MenuItemIterator items{menu, true}; items.next();)
    {
        const auto& item = items.getItem();
        if (item.subMenu != nullptr)
            ++submenus;
        else if (!item.isSeparator)
        {
            EXPECT_EQ(item.itemID, static_cast<int>(listed.size()) + 1) << item.text;
            listed.push_back(item.text.toStdString());
            ticked = item.isTicked ? item.itemID - 1 : ticked;
        }
    }
    std::vector<std::string> every;
    for (int code = 0; code < StepDecision::numberOfConditions; ++code)
        every.push_back(StepDecision::textOf(code));
    EXPECT_EQ(listed, every);
    EXPECT_EQ(listed.front(), "ALWAYS");
    EXPECT_EQ(listed.back(), "8:8");
    EXPECT_EQ(submenus, StepDecision::largestRatio - 1) << "one for each B from 2 to 8";
    EXPECT_EQ(ticked, StepDecision::codeOf({2, 3}));

    choice.chooseItem(StepDecision::notFirstPass + 1);
    EXPECT_EQ(condition(1), static_cast<float>(StepDecision::notFirstPass));
    EXPECT_EQ(choice.shownCondition(), StepDecision::notFirstPass);
    choice.chooseItem(0); // a dismissed menu
    EXPECT_EQ(condition(1), static_cast<float>(StepDecision::notFirstPass));
    EXPECT_EQ(condition(2), 0.0f) << "only the chosen step";

    allOnSecondOfFive();
    EXPECT_EQ(choice.shownCondition(), StepDecision::always) << "step 2's own";
    choice.chooseItem(StepDecision::codeOf({3, 4}) + 1);
    for (int beat = 1; beat <= 6; ++beat)
        EXPECT_EQ(condition(beat), beat <= 5 ? static_cast<float>(StepDecision::codeOf({3, 4})) : 0.0f)
            << beat;
}

// A chance below 100 % shows as a lighter bar at the right of the step's slot, as tall as the chance, over
// the velocity bar; a step sure to play shows none.
TEST_F(StepValuesPanel, LaneShowsAChanceBelowAHundredAsALighterBar)
{
    const float chances[] = {100.0f, 50.0f, 25.0f, 0.0f};
    for (int beat = 1; beat <= 4; ++beat)
    {
        velocity(beat) = 1.0f;
        length(beat) = 1.0f;
        chance(beat) = chances[beat - 1];
    }
    panel.refresh();

    auto& lane = page.stepLane();
    const auto image = snapshot(lane);
    const auto atRightEdge = [&](int step, juce::Colour colour)
    {
        const auto x = page.stepRow().getStep(step).getBounds().getRight() - 4;
        int height = 0;
        for (int y = 0; y < lane.getHeight(); ++y)
            height += image.getPixelAt(x, y) == colour ? 1 : 0;
        return height;
    };

    const auto full = atRightEdge(1, Palette::deepGreen);
    EXPECT_GE(full, 10) << "a sure step's velocity bar reaches the edge";
    EXPECT_EQ(atRightEdge(1, Palette::toggleGreen), 0);
    EXPECT_NEAR(atRightEdge(2, Palette::toggleGreen), full / 2, 1);
    EXPECT_NEAR(atRightEdge(3, Palette::toggleGreen), full / 4, 1);
    for (const int step : {2, 3, 4})
        EXPECT_EQ(atRightEdge(step, Palette::deepGreen), 0) << step;
    EXPECT_EQ(atRightEdge(4, Palette::toggleGreen), 0) << "a step that never plays: an empty bar";

    chance(4) = 100.0f;
    panel.refresh();
    EXPECT_EQ(
        snapshot(lane).getPixelAt(page.stepRow().getStep(4).getBounds().getRight() - 4, lane.getHeight() - 3),
        Palette::deepGreen)
        << "the lane follows the stored chance";
}
