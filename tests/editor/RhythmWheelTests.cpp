/*
 * Drives the rhythm wheel with clicks, moves and modifier keys, then checks the beats it stores,
 * the state of its segments and the pixels it paints. Tests write a module's values straight into
 * its stored parameters, let the window paint, and aim at a segment through onSegment, so control
 * runs from the stored count to the painted segment, then from the pointer back to the stored
 * beat. Segments are counted from 0 and beats from 1: segment i switches beat i + 1. A count is
 * painted before the pointer is used on it.
 */
#include "PanelFixture.h"
#include "engine/StepDecision.h"
#include "look/Palette.h"

namespace Ids = ParameterIds;

namespace
{
struct Wheel : PanelFixture
{
    // Stores the count first and paints after it, so that the wheel shows n segments by the time a
    // test aims at one.
    void select(int n)
    {
        moduleValue(Ids::selectionOfBeats) = static_cast<float>(n);
        paintWindow();
    }

    // Reads all 32 beats whatever count is shown, so a click that also reached a hidden step would
    // show up in the comparison. Entry 0 holds beat 1.
    std::vector<float> beats()
    {
        std::vector<float> values;
        for (int b = 1; b <= 32; ++b)
            values.push_back(beatValue(Ids::beatOnOff, b).load());
        return values;
    }
};
} // namespace

TEST_F(Wheel, ClickOnASegmentSwitchesExactlyThatBeat)
{
    for (const int n : {1, 4, 8, 16, 32})
    {
        select(n);
        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE(std::to_string(i) + " of " + std::to_string(n));
            auto expected = beats();
            // Each round ends with its beat switched back on, so the list starts out all on. For i
            // = 2 only entry 2, beat 3, may differ after the click.
            expected[static_cast<std::size_t>(i)] = 0.0f;

            click(wheel(), onSegment(i, n));
            EXPECT_EQ(beats(), expected);
            EXPECT_EQ(wheel().getSegmentState(i), RhythmWheel::hovered);

            click(wheel(), onSegment(i, n));
            EXPECT_EQ(beatValue(Ids::beatOnOff, i + 1), 1.0f) << "a second click switches it back on";
        }
    }
}

TEST_F(Wheel, DeadZonesAndOutsideChangeNothing)
{
    select(4);
    const auto before = beats();

    // Radii 45 and 30 fall inside the coloured ring, 92 and 95 at its rim; the last two points lie
    // in corners, some 130 pixels from the centre at (96, 96).
    for (const auto& point :
         {onSegment(0, 4, 45.0f), onSegment(1, 4, 30.0f), onSegment(2, 4, 92.0f), onSegment(3, 4, 95.0f),
          juce::Point<float>{190.0f, 190.0f}, juce::Point<float>{3.0f, 185.0f}})
    {
        click(wheel(), point);
        EXPECT_EQ(beats(), before) << point.toString();
    }
}

TEST_F(Wheel, ShiftOrCtrlClickMarksWithoutSwitching)
{
    select(4);

    for (const auto modifier : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier})
    {
        // Press and release are sent apart because the mark lasts only while the button is held.
        // Segment 2 is beat 3, which has to stay on through both.
        press(wheel(), onSegment(2, 4), juce::ModifierKeys(modifier));
        EXPECT_EQ(wheel().getSegmentState(2), RhythmWheel::marked);
        EXPECT_EQ(wheel().getSegmentColour(2), Palette::deepGreen);
        EXPECT_EQ(beatValue(Ids::beatOnOff, 3), 1.0f);

        release(wheel(), onSegment(2, 4), juce::ModifierKeys(modifier));
        EXPECT_EQ(wheel().getSegmentState(2), RhythmWheel::hovered);
        EXPECT_EQ(beatValue(Ids::beatOnOff, 3), 1.0f);
    }
}

TEST_F(Wheel, HoverFollowsThePointer)
{
    // With beat 2 off, one pass meets both hover colours: segment 0 is on, segment 1 off.
    beatValue(Ids::beatOnOff, 2) = 0.0f;
    select(4);

    // Collects every hovered segment, not just the expected one, so a hover left behind on the
    // previous segment fails the test.
    const auto hoveredSegments = [this]
    {
        std::vector<int> hovered;
        for (int i = 0; i < 4; ++i)
            if (wheel().getSegmentState(i) == RhythmWheel::hovered)
                hovered.push_back(i);
        return hovered;
    };

    moveTo(wheel(), onSegment(0, 4));
    EXPECT_EQ(hoveredSegments(), std::vector<int>{0});
    EXPECT_EQ(wheel().getSegmentColour(0), Palette::toggleGreen) << "an on segment hovered";

    moveTo(wheel(), onSegment(1, 4));
    EXPECT_EQ(hoveredSegments(), std::vector<int>{1});
    EXPECT_EQ(wheel().getSegmentColour(1), Palette::panelGreen) << "an off segment hovered";
    EXPECT_EQ(wheel().getSegmentColour(0), Palette::selectionGreen);

    moveTo(wheel(), onSegment(1, 4, 92.0f));
    EXPECT_TRUE(hoveredSegments().empty()) << "the rim is a dead zone";

    // Back onto a segment first: the rim had already cleared the hover, so leaving from there
    // would prove nothing.
    moveTo(wheel(), onSegment(1, 4));
    moveTo(lower(), {100.0f, 10.0f});
    EXPECT_TRUE(hoveredSegments().empty()) << "leaving the wheel";
}

TEST_F(Wheel, SegmentsDrawAsTheirCountAsks)
{
    const juce::Colour ink = Palette::ink;

    for (const int n : {1, 4, 8, 16, 21, 25, 26, 32})
    {
        SCOPED_TRACE(n);
        moduleValue(Ids::selectionOfBeats) = static_cast<float>(n);
        // The first segment is off and the last one on, so each count shows both colours. With one
        // segment these are the same, hence the n > 1 guards below.
        beatValue(Ids::beatOnOff, 1) = 0.0f;
        const auto image = paintWindow();

        // However many segments, each keeps a width that can be seen and clicked.
        EXPECT_EQ(wheelPixel(image, onSegment(0, n)), Palette::hoverGreen) << "off";
        if (n > 1)
        {
            EXPECT_EQ(wheelPixel(image, onSegment(n - 1, n)), Palette::selectionGreen) << "on";
        }
        for (const float along : {-0.15f, 0.15f})
        {
            if (n > 1)
            {
                EXPECT_EQ(wheelPixel(image, onSegment(n - 1, n, 76.0f, along)), Palette::selectionGreen)
                    << "well off the middle of the span";
            }
        }

        EXPECT_EQ(wheelPixel(image, onSegment(0, n, 50.0f)), ink) << "inner band";
        EXPECT_EQ(wheelPixel(image, onSegment(0, n, 92.0f)), ink) << "rim";
        beatValue(Ids::beatOnOff, 1) = 1.0f;
    }

    // Between two of four segments lies a gap of 0.2512 radians.
    moduleValue(Ids::selectionOfBeats) = 4.0f;
    // At radius 76 that gap is about 19 pixels of arc; (172, 96) and (96, 20) both fall in one.
    const auto image = paintWindow();
    EXPECT_EQ(wheelPixel(image, {96.0f + 76.0f, 96.0f}), ink);
    EXPECT_EQ(wheelPixel(image, {96.0f, 96.0f - 76.0f}), ink);
}

// A step that may not play in every pass (its chance below 100 %, or any condition but "always") carries a
// dot near the rim, on and off steps alike, however many steps the wheel shows; the others show none.
TEST_F(Wheel, AStepThatMayNotPlayInEveryPassCarriesADot)
{
    struct Case
    {
        int beat;
        float chance;
        int condition;
        bool on;
        bool marked;
    };
    // Steps 2 and 4 are marked by chance alone, 3 and 7 by condition alone, 6 by both. Steps 1, 5
    // and 8 are the unmarked controls, with 5 switched off.
    const Case cases[] = {
        {1, 100.0f, StepDecision::always, true, false},
        {2, 99.0f, StepDecision::always, true, true},
        {3, 100.0f, StepDecision::whileFill, true, true},
        {4, 0.0f, StepDecision::always, false, true},
        {5, 100.0f, StepDecision::always, false, false},
        {6, 50.0f, StepDecision::codeOf({8, 8}), true, true},
        {7, 100.0f, StepDecision::previousSilent, true, true},
        {8, 100.0f, StepDecision::always, true, false},
    };
    for (const auto& c : cases)
    {
        beatValue(Ids::chance, c.beat) = c.chance;
        beatValue(Ids::condition, c.beat) = static_cast<float>(c.condition);
        beatValue(Ids::beatOnOff, c.beat) = c.on ? 1.0f : 0.0f;
    }
    // Step 32 is hidden while 8 steps are shown, so its dot may appear only in the round with 32.
    beatValue(Ids::chance, 32) = 10.0f;

    for (const int n : {8, 32})
    {
        select(n);
        const auto image = paintWindow();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.beat) + " of " + std::to_string(n));
            // The dot sits at radius 80; radius 72, read below, is still the plain segment.
            const auto dot = wheelPixel(image, onSegment(c.beat - 1, n, 80.0f));
            EXPECT_EQ(dot == Palette::ink, c.marked);
            EXPECT_EQ(wheelPixel(image, onSegment(c.beat - 1, n, 72.0f)),
                      c.on ? Palette::selectionGreen : Palette::hoverGreen)
                << "the segment keeps its colour around the dot";
        }
        EXPECT_EQ(wheelPixel(image, onSegment(31, n, 80.0f)) == Palette::ink, n == 32) << "step 32";
    }

    // Step 2 was marked by its 99 % alone, so a full chance has to remove the dot. The wheel still
    // shows 32 steps from the last round.
    beatValue(Ids::chance, 2) = 100.0f;
    const auto image = paintWindow();
    EXPECT_NE(wheelPixel(image, onSegment(1, 32, 80.0f)), Palette::ink)
        << "the wheel follows the stored chance";
}
