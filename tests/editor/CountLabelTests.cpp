#include "PanelFixture.h"

namespace Ids = ParameterIds;

namespace
{
struct Counts : PanelFixture
{
    // Clicks the label open, types, and confirms with Return (or drops the text with Escape).
    void typeInto(juce::Label& label, const juce::String& text, bool confirm = true)
    {
        click(label, label.getLocalBounds().getCentre().toFloat());
        ASSERT_NE(label.getCurrentTextEditor(), nullptr) << "a single click opens the editor";
        EXPECT_TRUE(label.getCurrentTextEditor()->getText().isEmpty()) << "the editor opens empty";
        type(text, confirm);
        EXPECT_EQ(label.getCurrentTextEditor(), nullptr);
    }
};

struct CountCase
{
    const char* typed;
    bool confirm;
    float stored;
    const char* shown;
};
} // namespace

TEST_F(Counts, SelectionIsStoredWithinRangeAndRebuildsTheSegmentsAndSteps)
{
    const CountCase cases[] = {
        {"6", true, 6.0f, "6"},    {"abc", true, 1.0f, "1"},   {"0", true, 1.0f, "1"},
        {"99", true, 32.0f, "32"}, {"2.5", true, 2.5f, "2.5"}, {"7", false, 2.5f, "2.5"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        typeInto(wheel().getSelectionLabel(), c.typed, c.confirm);
        EXPECT_EQ(moduleValue(Ids::selectionOfBeats), c.stored);
        EXPECT_EQ(wheel().getSelectionLabel().getText(), c.shown);
        EXPECT_EQ(lower().getStepRow().getNumSteps(), static_cast<int>(c.stored)) << "the step row follows";

        const auto image = paintWindow();
        const auto n = static_cast<int>(c.stored);
        if (n < 25)
        {
            EXPECT_EQ(wheelPixel(image, onSegment(n - 1, n)), juce::Colour(154, 236, 175))
                << "last segment drawn";
        }
    }
}

TEST_F(Counts, BeatsAndBarsAreStoredWithinRange)
{
    const CountCase beatCases[] = {
        {"6", true, 6.0f, "6"},    {"abc", true, 1.0f, "1"},   {"0", true, 1.0f, "1"},
        {"99", true, 32.0f, "32"}, {"2.5", true, 2.5f, "2.5"}, {"9", false, 2.5f, "2.5"},
    };
    for (const auto& c : beatCases)
    {
        SCOPED_TRACE(c.typed);
        typeInto(wheel().getBeatsLabel(), c.typed, c.confirm);
        EXPECT_EQ(moduleValue(Ids::numberOfBeats), c.stored);
        EXPECT_EQ(wheel().getBeatsLabel().getText(), c.shown);
    }
    EXPECT_EQ(lower().getStepRow().getNumSteps(), 4) << "the number of beats leaves the step row alone";

    const CountCase barCases[] = {
        {"2", true, 2.0f, "2 bars"},     {"1", true, 1.0f, "1 bar"},     {"abc", true, 1.0f, "1 bar"},
        {"0", true, 1.0f, "1 bar"},      {"99", true, 8.0f, "8 bars"},   {"9.5", true, 8.0f, "8 bars"},
        {"2.5", true, 2.5f, "2.5 bars"}, {"3", false, 2.5f, "2.5 bars"},
    };
    for (const auto& c : barCases)
    {
        SCOPED_TRACE(c.typed);
        typeInto(wheel().getBarsLabel(), c.typed, c.confirm);
        EXPECT_EQ(moduleValue(Ids::numberOfBars), c.stored);
        EXPECT_EQ(wheel().getBarsLabel().getText(), c.shown);
    }
}

TEST_F(Counts, TextsFollowTheParametersWhenTheGuiIsUpdated)
{
    EXPECT_EQ(wheel().getSelectionLabel().getText(), "4");
    EXPECT_EQ(wheel().getBeatsLabel().getText(), "4");
    EXPECT_EQ(wheel().getBarsLabel().getText(), "1 bar");

    moduleValue(Ids::selectionOfBeats) = 3.0f;
    moduleValue(Ids::numberOfBeats) = 7.0f;
    moduleValue(Ids::numberOfBars) = 0.5f;
    panel.updateGui();

    EXPECT_EQ(wheel().getSelectionLabel().getText(), "3");
    EXPECT_EQ(wheel().getBeatsLabel().getText(), "7");
    EXPECT_EQ(wheel().getBarsLabel().getText(), "0.5 bars");
}
