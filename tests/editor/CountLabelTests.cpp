/*
 * Tests the count labels of a module's panel from both sides: text typed into them must reach the
 * stored values within range, and values changed elsewhere must show after a refresh. The typed
 * cases run as tables through a shared helper, with a callback checking what else each entry did
 * or did not change. The last test compares painted pixels to see that typing looks like the label
 * at rest.
 */
#include "PanelFixture.h"

namespace Ids = ParameterIds;

namespace
{
using Counts = PanelFixture;
} // namespace

TEST_F(Counts, SelectionIsStoredWithinRangeAndRebuildsTheSegmentsAndSteps)
{
    // Text that is no number and 0 both end at the minimum of 1, and 99 at the maximum of 32. A
    // fraction is kept. The cases build on each other: the last one, flagged false, leaves the 2.5
    // of the case before it.
    typeCases(page.selectionLabel(), moduleValue(Ids::selectionOfBeats),
              {{"6", true, 6.0f, "6"},
               {"abc", true, 1.0f, "1"},
               {"0", true, 1.0f, "1"},
               {"99", true, 32.0f, "32"},
               {"2.5", true, 2.5f, "2.5"},
               {"7", false, 2.5f, "2.5"}},
              [this](const TypedCase& c)
              {
                  // The cast drops the fraction, so a stored 2.5 must give 2 steps and 2 segments.
                  const auto n = static_cast<int>(c.stored);
                  EXPECT_EQ(page.stepRow().getNumSteps(), n) << "the step row follows";
                  // Of the cases above, only the one stored as 32 skips the pixel check.
                  if (n < 25)
                  {
                      EXPECT_EQ(wheelPixel(paintWindow(), onSegment(n - 1, n)), juce::Colour(154, 236, 175))
                          << "last segment drawn";
                  }
              });
}

TEST_F(Counts, BeatsAndBarsAreStoredWithinRange)
{
    const auto stepRowUnchanged = [this](const TypedCase&)
    { EXPECT_EQ(page.stepRow().getNumSteps(), 4) << "only the selection count rebuilds the step row"; };

    typeCases(page.beatsLabel(), moduleValue(Ids::numberOfBeats),
              {{"6", true, 6.0f, "6"},
               {"abc", true, 1.0f, "1"},
               {"0", true, 1.0f, "1"},
               {"99", true, 32.0f, "32"},
               {"2.5", true, 2.5f, "2.5"},
               {"9", false, 2.5f, "2.5"}},
              stepRowUnchanged);

    // Bars stop at 8, so 9.5 becomes 8 and loses its fraction. The singular is for exactly 1: 2.5
    // reads "2.5 bars".
    typeCases(page.barsLabel(), moduleValue(Ids::numberOfBars),
              {{"2", true, 2.0f, "2 bars"},
               {"1", true, 1.0f, "1 bar"},
               {"abc", true, 1.0f, "1 bar"},
               {"0", true, 1.0f, "1 bar"},
               {"99", true, 8.0f, "8 bars"},
               {"9.5", true, 8.0f, "8 bars"},
               {"2.5", true, 2.5f, "2.5 bars"},
               {"3", false, 2.5f, "2.5 bars"}},
              stepRowUnchanged);
}

TEST_F(Counts, TextsFollowTheParametersWhenThePanelIsRefreshed)
{
    EXPECT_EQ(page.selectionLabel().getText(), "4");
    EXPECT_EQ(page.beatsLabel().getText(), "4");
    EXPECT_EQ(page.barsLabel().getText(), "1 bar");

    // Set directly rather than typed, so the texts must come from refresh(). The 0.5 is below the
    // 1 that typing can store, and is shown as it is.
    moduleValue(Ids::selectionOfBeats) = 3.0f;
    moduleValue(Ids::numberOfBeats) = 7.0f;
    moduleValue(Ids::numberOfBars) = 0.5f;
    panel.refresh();

    EXPECT_EQ(page.selectionLabel().getText(), "3");
    EXPECT_EQ(page.beatsLabel().getText(), "7");
    EXPECT_EQ(page.barsLabel().getText(), "0.5 bars");
}

// Every typed value is shown while it is typed as the label shows it: in the label's own font, whole (not
// clipped by the field), with a caret in the text's colour (the wheel's labels are white on a dark disc).
TEST_F(Counts, EveryTypedEditorShowsItsDigitsAtTheLabelsSizeWithAVisibleCaret)
{
    // The rows of the label's place in the window holding its text colour (nearer it than the background).
    const auto inkedRows = [this](juce::Label& label)
    {
        const auto ink = label.findColour(juce::Label::textWhenEditingColourId);
        const auto image =
            snapshot(window).getClippedImage(window.getLocalArea(&label, label.getLocalBounds()));
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool inked = false;
            for (int x = 0; x < image.getWidth() && !inked; ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                // Compared by brightness with some tolerance, so softened glyph edges count too;
                // one such pixel is enough for the row.
                inked = std::abs(pixel.getBrightness() - ink.getBrightness()) < 0.35f;
            }
            rows += inked ? 1 : 0;
        }
        return rows;
    };

    for (auto* label : {&page.selectionLabel(), &page.beatsLabel(), &page.barsLabel(), &page.noteLabel(),
                        &page.velocityLabel(), &page.lengthLabel()})
    {
        SCOPED_TRACE(label->getComponentID());
        label->setText("8", juce::dontSendNotification);
        const auto shownRows = inkedRows(*label);
        // Without a digit really drawn here, the comparison below would pass with almost nothing
        // painted.
        ASSERT_GT(shownRows, 4);

        click(*label, label->getLocalBounds().getCentre().toFloat());
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getFont().getHeight(), label->getFont().getHeight());
        EXPECT_EQ(editor->findColour(juce::CaretComponent::caretColourId),
                  label->findColour(juce::Label::textWhenEditingColourId));

        editor->insertTextAtCaret("8");
        // The caret has the text's colour, so its rows would count as ink and hide a digit that
        // was clipped.
        editor->setCaretVisible(false);
        EXPECT_GE(inkedRows(*label), shownRows - 1) << "the digit typed as tall as the digit shown";
        type("", false);
    }
}
