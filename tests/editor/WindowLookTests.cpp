#include "DesktopFixture.h"
#include "WindowPage.h"
#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"
#include "engine/StepDecision.h"
#include "look/ArtworkPaths.h"
#include "look/Palette.h"

#include <functional>

namespace Ids = ParameterIds;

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
    WindowPage firstPanel() const { return WindowPage(page().moduleList().getModule(0)); }
};

// Paints as the screen does, keeping the size of every font a glyph is drawn in.
struct FontRecorder : juce::LowLevelGraphicsSoftwareRenderer
{
    using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override
    {
        smallest = juce::jmin(smallest, getFont().getHeight());
        ++glyphs;
        LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, transform);
    }

    float smallest = 1000.0f;
    int glyphs = 0;
};

// The font size whose text is as tall as a caption kept as an outline of that text.
float sizeOfOutline(const char* outline, const juce::String& text, bool bold)
{
    juce::Path caption;
    caption.restoreFromString(outline);
    juce::GlyphArrangement glyphs;
    constexpr float referenceSize = 100.0f;
    glyphs.addLineOfText(
        juce::Font("DejaVu Sans", referenceSize, bold ? juce::Font::bold : juce::Font::plain), text, 0.0f,
        0.0f);
    juce::Path reference;
    glyphs.createPath(reference);
    return referenceSize * caption.getBounds().getHeight() / reference.getBounds().getHeight();
}
} // namespace

// Whatever the window shows (two-digit steps on a paged row, a second line in the note box, the pop-up
// keyboard, the keys' settings, a count being typed), no text in it is smaller than 10 px, nor any caption
// kept as an outline.
TEST_F(WindowLook, NoTextIsSmallerThanTenPixels)
{
    const std::pair<const char*, std::function<void()>> states[] = {
        {"a new window", [] {}},
        {"32 steps on the row's last page",
         [&]
         {
             raw(Ids::module(Ids::numberOfBeats, 0)) = 32.0f;
             raw(Ids::module(Ids::selectionOfBeats, 0)) = 32.0f;
             page().moduleList().getModule(0).refresh();
             firstPanel().stepRow().showPage(5);
         }},
        {"a step moved by an octave",
         [&]
         {
             raw(Ids::beat(Ids::octave, 1, 1)) = -1.0f;
             page().moduleList().getModule(1).refresh();
         }},
        {"the base-note keyboard open",
         [&] {
             click(page().noteButton(), {27.0f, 12.0f});
         }},
        {"the longest condition shown, a chance being typed",
         [&]
         {
             raw(Ids::beat(Ids::condition, 0, 1)) = static_cast<float>(StepDecision::withoutFill);
             raw(Ids::beat(Ids::chance, 0, 1)) = 40.0f;
             page().moduleList().getModule(0).refresh();
             auto& label = firstPanel().chanceLabel();
             click(label, label.getLocalBounds().getCentre().toFloat());
             ASSERT_NE(label.getCurrentTextEditor(), nullptr);
             label.getCurrentTextEditor()->setText("100");
         }},
        {"the keys' longest texts",
         [&]
         {
             processor.setKeySettings({16, KeySettings::Mode::transpose, false});
             page().keysChoice().refresh();
         }},
        {"a count being typed",
         [&]
         {
             auto& label = WindowPage(page().moduleList().getModule(2)).beatsLabel();
             click(label, label.getLocalBounds().getCentre().toFloat());
             ASSERT_NE(label.getCurrentTextEditor(), nullptr);
             label.getCurrentTextEditor()->setText("12");
         }},
    };

    for (const auto& [name, reach] : states)
    {
        SCOPED_TRACE(name);
        reach();
        juce::Image image{juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true};
        FontRecorder recorder{image};
        juce::Graphics g{recorder};
        editor->paintEntireComponent(g, true);
        EXPECT_GT(recorder.glyphs, 100) << "the window's text was drawn";
        EXPECT_GE(recorder.smallest, 10.0f);
    }
    EXPECT_TRUE(firstPanel().stepRow().getStep(32).isVisible());
    EXPECT_TRUE(WindowPage(page().moduleList().getModule(1)).noteLabel().getText().contains("\n"));

    const std::tuple<const char*, const char*, bool> outlines[] = {
        {ArtworkPaths::octaveCaption, "OCTAVE", true},   {ArtworkPaths::semitoneCaption, "SEMITONE", true},
        {ArtworkPaths::allCaption, "ALL", true},         {ArtworkPaths::addCaption, "ADD", true},
        {ArtworkPaths::sustainWord, "Sustain", false},   {ArtworkPaths::fileCaption, "File", false},
        {ArtworkPaths::saveAsCaption, "Save As", false}, {ArtworkPaths::syncCaption, "Sync", false},
        {ArtworkPaths::fillCaption, "Fill", false}};
    for (const auto& [outline, text, bold] : outlines)
        EXPECT_GE(sizeOfOutline(outline, text, bold), 10.0f) << text;
}

// Nothing in the window is crowded: the menu row's controls and a panel's controls each sit apart, none
// reaching over another, inside the window or the panel.
TEST_F(WindowLook, ControlsSitApart)
{
    const auto panel = firstPanel();
    auto& module = page().moduleList().getModule(0);
    const auto inWindow = [&](juce::Component& part)
    { return editor->getLocalArea(&part, part.getLocalBounds()); };
    // The wheel is the disc its component's square holds.
    const auto wheelSquare = inWindow(panel.wheel()).withSize(193, 193);

    const std::vector<std::pair<const char*, juce::Rectangle<int>>> groups[] = {
        {{"keys", inWindow(page().keysChoice())},
         {"channel", inWindow(page().channelChoice())},
         {"base note", inWindow(page().noteButton())},
         {"restart", inWindow(page().restartButton())},
         {"fill", inWindow(page().fillSwitch())},
         {"duplicate", inWindow(page().duplicateButton())},
         {"dice", inWindow(page().diceButton())},
         {"name", inWindow(page().nameDisplay())},
         {"file", inWindow(page().fileMenu())},
         {"save", inWindow(page().saveButton())},
         {"sync", inWindow(page().syncToggle())}},
        {{"wheel", wheelSquare},
         {"velocity", inWindow(panel.velocityBox())},
         {"length", inWindow(panel.lengthBox())},
         {"all", inWindow(panel.allSteps())},
         {"step row", inWindow(panel.stepRow())},
         {"step box", inWindow(panel.stepModifier())},
         {"chance", inWindow(panel.chanceBox())},
         {"condition", inWindow(panel.conditionChoice())},
         {"sustain", inWindow(panel.sustainToggle())},
         {"lane", inWindow(panel.stepLane())}},
    };
    const juce::Rectangle<int> within[] = {editor->getLocalBounds(), inWindow(module)};

    for (std::size_t g = 0; g < std::size(groups); ++g)
        for (std::size_t i = 0; i < groups[g].size(); ++i)
        {
            const auto& [name, area] = groups[g][i];
            EXPECT_TRUE(within[g].contains(area)) << name;
            EXPECT_GE(area.getHeight(), 16) << name;
            for (std::size_t j = i + 1; j < groups[g].size(); ++j)
                EXPECT_FALSE(area.intersects(groups[g][j].second)) << name << " and " << groups[g][j].first;
        }
}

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
