#include "DesktopFixture.h"
#include "WindowPage.h"
#include "editor/PluginEditor.h"
#include "look/Palette.h"

namespace
{
struct WindowLook : DesktopFixture
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void SetUp() override
    {
        editor.reset(processor.createEditorIfNeeded());
        show(*editor, {0, 0, 1000, 500});
    }

    void TearDown() override
    {
        DesktopFixture::TearDown();
        editor.reset();
    }

    WindowPage page() const { return WindowPage(*editor); }
};
} // namespace

// The base-note button is not one more channel button: it names itself in its tooltip and draws a small
// keyboard left of the note's name, where the channel button shows only its words.
TEST_F(WindowLook, TheBaseNoteButtonIsToldApartFromTheChannelButton)
{
    auto& note = page().noteButton();
    EXPECT_TRUE(note.getTooltip().startsWith("Base note")) << note.getTooltip();
    EXPECT_NE(note.getTooltip(), page().channelChoice().getTooltip());

    const auto image = snapshot(note);
    const auto name = note.getLocalArea(&page().find("noteButton/noteName"),
                                        page().find("noteButton/noteName").getLocalBounds());
    int symbolInk = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < name.getX(); ++x)
            symbolInk += image.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT(symbolInk, 30) << "the keyboard's black keys and outline, left of the name";
}

// The add card is one control: a disc with "+ ADD", stronger under the pointer, and nothing else on the card
// that could read as a control of its own.
TEST_F(WindowLook, TheAddCardShowsOnlyItsDisc)
{
    auto& card = page().addCard();
    EXPECT_EQ(dynamic_cast<juce::Button&>(card).getTooltip(), "Add a module");

    const juce::Rectangle<int> disc{20, 19, 177, 177};
    const auto cardPixels = [&] { return snapshot(card); };
    const auto image = cardPixels();
    int elsewhere = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            elsewhere += !disc.contains(x, y) && image.getPixelAt(x, y) != Palette::cardGreen ? 1 : 0;
    EXPECT_EQ(elsewhere, 0) << "pixels of something else on the card";

    const auto discPixel = image.getPixelAt(60, 60);
    EXPECT_NE(discPixel, Palette::cardGreen) << "the disc shows";
    moveTo(card, {60.0f, 60.0f});
    EXPECT_LT(cardPixels().getPixelAt(60, 60).getBrightness(), discPixel.getBrightness())
        << "stronger on hover";
}
