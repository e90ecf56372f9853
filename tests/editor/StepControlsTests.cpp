/*
 * Exercises the controls for a single step: the paged row that chooses it, its title, the note box
 * with its octave and semitone buttons, and the sustain switch. Tests take two routes in. Some
 * write stored values and refresh the panel, as a change from the host would need, then read texts
 * and pixels; others click or type and read the stored value back. The chosen step ties the two
 * together, since the controls below the row edit whichever step was last chosen there. Steps and
 * beats are both counted from 1, while pages and wheel segments are counted from 0.
 */
#include "PanelFixture.h"
#include "look/Palette.h"

namespace Ids = ParameterIds;

namespace
{
using StepControls = PanelFixture;

// Takes only the visible steps, in number order, because a paged row still answers getStep for the
// steps on its other pages.
std::vector<juce::Rectangle<int>> stepBounds(StepSelector& row)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (int number = 1; number <= row.getNumSteps(); ++number)
        if (row.getStep(number).isVisible())
            bounds.push_back(row.getStep(number).getBounds());
    return bounds;
}
} // namespace

TEST_F(StepControls, StepRowLaysOutItsCount)
{
    auto& row = page.stepRow();
    using R = juce::Rectangle<int>;

    // Steps stand five pixels apart and share the width in whole pixels: four of 38 start at 5,
    // 48, 91 and 134. A fractional count is cut down, so 6.5 lays out six steps and 0.5 none.
    const std::pair<float, std::vector<R>> layouts[] = {
        {1.0f, {R(5, 5, 168, 25)}},
        {4.0f, {R(5, 5, 38, 25), R(48, 5, 38, 25), R(91, 5, 38, 25), R(134, 5, 38, 25)}},
        {6.5f,
         {R(5, 5, 23, 25), R(33, 5, 23, 25), R(61, 5, 23, 25), R(89, 5, 23, 25), R(117, 5, 23, 25),
          R(145, 5, 23, 25)}},
        {0.5f, {}},
    };
    // One row is laid out again and again, so steps left over from a longer count would be caught;
    // the last case must clear all six of the one before.
    for (const auto& [count, expected] : layouts)
    {
        row.generateSteps(count);
        EXPECT_EQ(stepBounds(row), expected) << count;
    }

    // More than eight steps are paged six at a time between two arrows.
    row.generateSteps(9.0f);
    EXPECT_FALSE(page.previousSteps().isEnabled());
    EXPECT_EQ(page.previousSteps().getBounds(), R(5, 5, 14, 25));
    EXPECT_EQ(page.nextSteps().getBounds(), R(159, 5, 14, 25));
    EXPECT_EQ(stepBounds(row), (std::vector<R>{R(22, 5, 19, 25), R(44, 5, 19, 25), R(66, 5, 19, 25),
                                               R(88, 5, 19, 25), R(110, 5, 19, 25), R(132, 5, 19, 25)}));
    // Nine steps leave 7 to 9 for page 1, and they take the same slots as 1 to 3 did on page 0.
    row.showPage(1);
    EXPECT_EQ(stepBounds(row), (std::vector<R>{R(22, 5, 19, 25), R(44, 5, 19, 25), R(66, 5, 19, 25)}));
    EXPECT_FALSE(page.nextSteps().isEnabled());
    // The count drops while page 1 is showing, a page that four steps don't have.
    row.generateSteps(4.0f);
    EXPECT_FALSE(page.nextSteps().isVisible()) << "a short row has no arrows";
}

// A page arrow with no page that way is drawn flat and faint; one that pages is a raised ink triangle.
TEST_F(StepControls, PageArrowsLookDisabledWhereThereIsNoPage)
{
    struct Case
    {
        float steps;
        int page;
        bool previousPages;
        bool nextPages;
    };
    // With six steps to a page, 9 steps fill pages 0 and 1, 13 fill 0 to 2, so page 1 has
    // neighbours on both sides, and 32 end on page 5 with steps 31 and 32.
    const Case cases[] = {
        {9.0f, 0, false, true}, {9.0f, 1, true, false}, {13.0f, 1, true, true}, {32.0f, 5, true, false}};

    auto& row = page.stepRow();
    // Finds the darkest pixel within an arrow. The image is of the whole window, so the arrow's
    // bounds are first turned into window coordinates.
    const auto darkest = [this](const juce::Image& image, juce::Component& arrow)
    {
        const auto area = window.getLocalArea(&arrow, arrow.getLocalBounds());
        auto least = 1.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                least = juce::jmin(least, image.getPixelAt(x, y).getBrightness());
        return least;
    };
    // An arrow that was not drawn at all would leave just this brightness, so a faint one has to
    // be at least 0.1 darker to count as there.
    const auto background = Palette::panelGreen.getBrightness();

    for (const auto& c : cases)
    {
        // The count has to reach the row through the refresh before a page is asked for, and the
        // picture is taken last.
        moduleValue(Ids::selectionOfBeats) = c.steps;
        panel.refresh();
        row.showPage(c.page);
        const auto image = paintWindow();
        for (auto [arrow, pages] :
             {std::pair{&page.previousSteps(), c.previousPages}, std::pair{&page.nextSteps(), c.nextPages}})
        {
            SCOPED_TRACE(arrow->getComponentID() + " of " + juce::String(c.steps) + " steps on page " +
                         juce::String(c.page));
            EXPECT_EQ(arrow->isEnabled(), pages);
            const auto shade = darkest(image, *arrow);
            if (pages)
                EXPECT_LT(shade, 0.3f) << "drawn in ink";
            else
                EXPECT_TRUE(shade > 0.5f && shade < background - 0.1f) << "faint, yet there: " << shade;
        }
    }
}

// Every step of a long module is within reach: paged to in the step row, and switched on the wheel.
TEST_F(StepControls, EveryStepOfALongModuleCanBeChosenAndSwitched)
{
    for (const int n : {25, 29, 32})
    {
        SCOPED_TRACE(n);
        moduleValue(Ids::numberOfBeats) = static_cast<float>(n);
        moduleValue(Ids::selectionOfBeats) = static_cast<float>(n);
        panel.refresh();
        auto& row = page.stepRow();
        // The walk below asks for every step up to n, so it must not start on a shorter row.
        ASSERT_EQ(row.getNumSteps(), n);

        for (int number = 1; number <= n; ++number)
        {
            // The numbers only go up, so paging forward is enough: step 7 is the first to need the
            // arrow.
            while (!row.getStep(number).isVisible())
                click(page.nextSteps(), {7.0f, 12.0f});
            click(row.getStep(number), {9.0f, 12.0f});
            EXPECT_EQ(page.stepTitle(), "Step " + juce::String(number));
        }
        // Back to the first page, where the next length's walk begins with step 1.
        while (row.getPage() > 0)
            click(page.previousSteps(), {7.0f, 12.0f});

        // The wheel needs a paint with the new count before its segments are aimed at.
        paintWindow();
        for (int i = 0; i < n; ++i)
        {
            // Compares with the value just read instead of assuming the beat was on; one click has
            // to change it either way.
            const auto before = beatValue(Ids::beatOnOff, i + 1).load();
            click(wheel(), onSegment(i, n));
            EXPECT_NE(beatValue(Ids::beatOnOff, i + 1).load(), before) << "segment " << i;
        }
    }
}

TEST_F(StepControls, ChoosingAStepMovesTheHighlightAndTheControlsBelow)
{
    auto& row = page.stepRow();
    EXPECT_TRUE(row.getStep(1).isSelected());
    EXPECT_EQ(page.stepTitle(), "Step 1");

    // The repeated 2 checks that clicking the chosen step keeps it chosen, and the final 4 is the
    // step edited further down.
    for (const int number : {3, 2, 2, 4})
    {
        click(row.getStep(number), {10.0f, 10.0f});
        for (int other = 1; other <= 4; ++other)
            EXPECT_EQ(row.getStep(other).isSelected(), other == number) << number << " " << other;
        EXPECT_EQ(page.stepTitle(), "Step " + juce::String(number));
        // The count stays the same after each choice, so the controls of the former step must not
        // pile up beside the new ones.
        EXPECT_EQ(lower().getNumChildComponents(), 5)
            << "one row, one modifier, chance, condition, one sustain switch";
    }

    // The sustain switch and the note box now edit beat 4.
    click(page.sustainToggle(), {150.0f, 12.0f});
    EXPECT_EQ(beatValue(Ids::sustain, 4), 1.0f);
    click(page.semitoneUp(), {20.0f, 7.0f});
    EXPECT_EQ(beatValue(Ids::semitone, 4), 1.0f);

    // A new selection count rebuilds the row; the controls below follow its step 1.
    lower().updateRhythmSelection(6.0f);
    EXPECT_EQ(row.getNumSteps(), 6);
    EXPECT_TRUE(row.getStep(1).isSelected());
    EXPECT_EQ(page.stepTitle(), "Step 1");
    click(page.sustainToggle(), {150.0f, 12.0f});
    EXPECT_EQ(beatValue(Ids::sustain, 1), 1.0f);
    // Beat 4 keeps the sustain it was given earlier: the latest click went to step 1 alone.
    EXPECT_EQ(beatValue(Ids::sustain, 4), 1.0f);
}

// The note box names the note that plays, the step's octave included, and shows that octave when it is not
// zero, whatever set it (here the host).
TEST_F(StepControls, NoteBoxShowsOffsetOctaveAndNote)
{
    struct Case
    {
        float base;
        float offset;
        float octave;
        const char* text;
    };
    // The note is base + offset + 12 times the octave, with 36 as C1: 36 - 2 + 48 = 82, A#4. A sum
    // outside 0 to 127, such as 127 + 12, leaves the name empty. A stored octave of 9 counts as 4,
    // giving 84, C5.
    const Case cases[] = {
        {36, 0, 0, "+0 / C1"},           {36, 3, 0, "+3 / D#1"},         {36, -1, 0, "-1 / B0"},
        {36, 12, 0, "+12 / C2"},         {60, -12, 0, "-12 / C2"},       {127, 12, 0, "+12 / "},
        {1, -12, 0, "-12 / "},           {36, 1, 1, "+1 / C#2\n+1 oct"}, {36, 0, -1, "+0 / C0\n-1 oct"},
        {36, -2, 4, "-2 / A#4\n+4 oct"}, {120, 0, 1, "+0 / \n+1 oct"},   {36, 0, 9, "+0 / C5\n+4 oct"}};

    for (const auto& c : cases)
    {
        raw(Ids::midiNoteNumber) = c.base;
        beatValue(Ids::semitone, 1) = c.offset;
        beatValue(Ids::octave, 1) = c.octave;
        panel.refresh();
        EXPECT_EQ(page.noteLabel().getText(), c.text) << c.base << " " << c.offset << " " << c.octave;
    }

    // Readable at a glance, the longest lines too: two lines of ink, each as tall as a 15-px font's digits
    // (twelve pixels drew seven), and each kept inside the box, squeezed rather than cut at its edge.
    raw(Ids::midiNoteNumber) = 37.0f;
    // The lowest offset and octave on a sharp give the long text: 37 - 12 - 12 = 13, C#-1.
    beatValue(Ids::semitone, 1) = -12.0f;
    beatValue(Ids::octave, 1) = -1.0f;
    panel.refresh();
    ASSERT_EQ(page.noteLabel().getText(), "-12 / C#-1\n-1 oct");

    // Measures each text line by counting consecutive pixel rows that hold ink; a blank row after
    // them ends the line.
    const auto image = snapshot(page.noteBox());
    std::vector<int> lineHeights;
    int inkRows = 0;
    int rightmostInk = 0;
    // Runs one row past the image. That extra row never holds ink, so a text line touching the
    // bottom edge is still closed and counted.
    for (int y = 0; y <= image.getHeight(); ++y)
    {
        bool inked = false;
        for (int x = 0; y < image.getHeight() && x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt(x, y);
                pixel.getAlpha() > 128 && pixel.getBrightness() < 0.5f)
            {
                inked = true;
                rightmostInk = juce::jmax(rightmostInk, x);
            }
        if (inked)
            ++inkRows;
        else if (inkRows > 0)
            lineHeights.push_back(std::exchange(inkRows, 0));
    }
    ASSERT_EQ(lineHeights.size(), 2u);
    for (const auto height : lineHeights)
        EXPECT_GE(height, 9);
    // Leaves at least three clear columns at the right; ink reaching the edge would mean the text
    // was cut.
    EXPECT_LT(rightmostInk, image.getWidth() - 3);
}

// Two-digit step numbers are drawn whole, even six to a paged row.
TEST_F(StepControls, StepNumbersAreDrawnWhole)
{
    for (const float count : {9.0f, 32.0f})
    {
        auto& row = page.stepRow();
        row.generateSteps(count);
        for (int number = 1; number <= row.getNumSteps(); ++number)
        {
            // Brings the step's page up: step 6 gives 5 / 6 = page 0, step 7 gives 6 / 6 = page 1,
            // step 32 gives page 5.
            row.showPage((number - 1) / StepSelector::stepsPerPage);
            auto& label = WindowPage(row.getStep(number)).find<juce::Label>("number");
            // Text has only the label's inside to itself, so the border is taken off before the
            // widths are compared.
            const auto area = label.getBorderSize().subtractedFrom(label.getLocalBounds());
            EXPECT_LE(label.getFont().getStringWidthFloat(label.getText()),
                      static_cast<float>(area.getWidth()))
                << number;
            EXPECT_EQ(label.getText(), juce::String(number));
        }
    }
}

TEST_F(StepControls, OctaveAndSemitoneMovesStayWithinTheOffsetRange)
{
    auto& offset = beatValue(Ids::semitone, 1);
    // Builds the button's name from its pair and direction, such as "octave/up".
    const auto clickPair = [this](const juce::String& pair, bool up) {
        click(page.find<juce::Button>(pair + (up ? "/up" : "/down")), {20.0f, 7.0f});
    };

    EXPECT_EQ(page.noteLabel().getText(), "+0 / C1");
    clickPair("octave", true);
    // The octave buttons move the semitone offset by 12. The step's own octave stays at zero, or
    // the label would gain a second line.
    EXPECT_EQ(offset, 12.0f);
    EXPECT_EQ(page.noteLabel().getText(), "+12 / C2");
    clickPair("semitone", false);
    clickPair("semitone", false);
    // 12 - 1 - 1 = 10, and 36 + 10 = 46 is A#1.
    EXPECT_EQ(page.noteLabel().getText(), "+10 / A#1");

    struct Move
    {
        float from;
        bool octave;
        bool up;
        float to;
    };
    // Semitone moves stop at the ends, 12 and -12. An octave move that would pass an end is not
    // shortened but dropped: 1 + 12 = 13 is out of range, so the offset stays 1, while 0 goes to
    // exactly 12.
    const Move moves[] = {
        {12, false, true, 12},    {11, false, true, 12},    {0, true, true, 12},   {1, true, true, 1},
        {-12, false, false, -12}, {-11, false, false, -12}, {0, true, false, -12}, {-1, true, false, -1},
    };
    for (const auto& m : moves)
    {
        // Written without a refresh, so the button has to start from the stored offset and not
        // from what the label last showed.
        offset = m.from;
        clickPair(m.octave ? "octave" : "semitone", m.up);
        EXPECT_EQ(offset, m.to) << m.from << (m.octave ? " octave " : " semitone ") << (m.up ? "up" : "down");
    }
}

TEST_F(StepControls, TypedOffsetsAreReadAndClamped)
{
    auto& label = page.noteLabel();
    auto& offset = beatValue(Ids::semitone, 1);

    click(label, label.getLocalBounds().getCentre().toFloat());
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(label.getCurrentTextEditor()->getFont().getHeight(), 15.0f) << "a readable size";
    // Closes the editor opened for the font check, so that the cases below start from a plain
    // label.
    type("", false);

    // Text is read as far as it is a number: "-5x" gives -5, "abc" and an empty text give 0, and
    // 30 is cut to 12. The order matters for "9": its flag is false, so the entry is dropped and
    // the -3 from the row before remains.
    typeCases(label, offset,
              {{"7", true, 7, "+7 / G1"},
               {"abc", true, 0, "+0 / C1"},
               {"+4", true, 4, "+4 / E1"},
               {"-5x", true, -5, "-5 / G0"},
               {"", true, 0, "+0 / C1"},
               {"-3", true, -3, "-3 / A0"},
               {"9", false, -3, "-3 / A0"},
               {"30", true, 12, "+12 / C2"},
               {"-99", true, -12, "-12 / C0"}});
}

TEST_F(StepControls, SustainSwitchStartsFromItsValueAndToggles)
{
    // Set before step 2 is chosen, so the switch has to pick the value up when it moves to that
    // step.
    beatValue(Ids::sustain, 2) = 1.0f;
    click(page.stepRow().getStep(2), {10.0f, 10.0f});
    auto& toggle = page.sustainToggle();
    EXPECT_TRUE(toggle.getToggleState());

    click(toggle, {150.0f, 12.0f});
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_EQ(beatValue(Ids::sustain, 2), 0.0f);
    click(toggle, {150.0f, 12.0f});
    EXPECT_EQ(beatValue(Ids::sustain, 2), 1.0f);
}

TEST_F(StepControls, DrawnButtonsShowOnHoverAndOffLooks)
{
    auto& row = page.stepRow();
    auto& plus = page.octaveUp();
    // Takes a fresh snapshot at each call, so the colour read is the one that follows the latest
    // move or press.
    const auto pixel = [this](juce::Component& c, int x, int y) { return snapshot(c).getPixelAt(x, y); };

    EXPECT_EQ(pixel(row.getStep(1), 2, 2), Palette::selectionGreen) << "the chosen step";
    EXPECT_EQ(pixel(row.getStep(2), 2, 2), Palette::white);
    moveTo(row.getStep(2), {10.0f, 10.0f});
    EXPECT_EQ(pixel(row.getStep(2), 2, 2), Palette::hoverGreen);
    moveTo(row.getStep(1), {10.0f, 10.0f});
    EXPECT_EQ(pixel(row.getStep(1), 2, 2), Palette::selectionGreen) << "hovering keeps the chosen look";

    EXPECT_EQ(pixel(plus, 5, 5), Palette::white);
    moveTo(plus, {5.0f, 5.0f});
    EXPECT_EQ(pixel(plus, 5, 5), Palette::hoverGreen);
    press(plus, {5.0f, 5.0f});
    EXPECT_EQ(pixel(plus, 5, 5), Palette::selectionGreen) << "held down";
    // Lets go before the next part, which needs no button held.
    release(plus, {5.0f, 5.0f});

    auto& toggle = page.sustainToggle();
    // Parks the pointer on the bare panel, so the switch is first seen neither hovered nor on. It
    // then shows a colour for each stage: white, panelGreen when hovered, toggleGreen once
    // switched on.
    moveTo(panel, {100.0f, 372.0f});
    EXPECT_EQ(pixel(toggle, 20, 12), Palette::white);
    moveTo(toggle, {20.0f, 12.0f});
    EXPECT_EQ(pixel(toggle, 20, 12), Palette::panelGreen);
    click(toggle, {20.0f, 12.0f});
    EXPECT_EQ(pixel(toggle, 20, 12), Palette::toggleGreen);
}
