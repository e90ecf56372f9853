#include "BlockRunner.h"
#include "DesktopFixture.h"
#include "HostView.h"
#include "ProjectChanges.h"
#include "ScreenGrab.h"
#include "TemporaryHome.h"
#include "WaitUntil.h"
#include "WindowPage.h"
#include "editor/PluginEditor.h"
#include "editor/diceButton.h"
#include "engine/ParameterFamilies.h"
#include "engine/ParameterIds.h"
#include "engine/StepDecision.h"
#include "engine/qvMidiMessage.h"
#include "look/Palette.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

namespace Ids = ParameterIds;

namespace
{
// Chooses the file it was given for "load beat" and Save As.
struct ChosenFile : PresetChooser
{
    juce::File file;
    juce::File chooseFileToLoad(const juce::File&) override { return file; }
    juce::File chooseFileToSave(const juce::File&) override { return file; }
    void saveFailed(const juce::File&) override {}
};

struct EditorWindow : DesktopFixture
{
    TemporaryHome temporaryHome;
    std::unique_ptr<QuorvinAudioProcessorEditor> editor;

    void open()
    {
        editor.reset(dynamic_cast<QuorvinAudioProcessorEditor*>(processor.createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        show(*editor, {0, 0, 1000, 500});
        paintWindow();
    }

    void SetUp() override { open(); }

    void TearDown() override
    {
        DesktopFixture::TearDown();
        editor.reset();
    }

    WindowPage page() const { return WindowPage(*editor); }
    juce::Image paintWindow() { return snapshot(window); }

    // A key of the pop-up keyboard scrolled into view, then pressed and released with the mouse, low on the
    // key, clear of the black keys and of the scroll buttons at the keyboard's ends.
    void playKey(int note)
    {
        auto& keyboard = page().keyboard();
        keyboard.setLowestVisibleKey(note - 4);
        click(keyboard, keyPoint(note));
    }

    juce::Point<float> keyPoint(int note)
    {
        const auto key = page().keyboard().getRectangleForKey(note);
        return {key.getCentreX(), key.getBottom() - 3.0f};
    }

    juce::Rectangle<int> inGui(juce::Component& component)
    {
        return editor->getLocalArea(&component, component.getLocalBounds());
    }

    static void pumpMessages(int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    // Time for the window's own timers (refresh, playhead, project-changed report) to come round; sanitizer
    // builds run them many times slower and stretch it with QUORVIN_TEST_TIME_SCALE.
    static void waitForTheWindow(int milliseconds)
    {
        const auto* scale = std::getenv("QUORVIN_TEST_TIME_SCALE");
        pumpMessages(milliseconds * (scale != nullptr ? juce::jmax(1, std::atoi(scale)) : 1));
    }
};

// The item at a path of a menu's texts ("Input channel/5").
juce::PopupMenu::Item itemAt(const juce::PopupMenu& menu, const juce::String& path)
{
    const auto names = juce::StringArray::fromTokens(path, "/", {});
    const auto* level = &menu;
    for (int depth = 0; depth < names.size(); ++depth)
    {
        for (juce::PopupMenu::MenuItemIterator items{*level}; items.next();)
            if (const auto& item = items.getItem(); item.text == names[depth])
            {
                if (depth == names.size() - 1)
                    return item;
                level = item.subMenu.get();
                break;
            }
        if (level == nullptr)
            break;
    }
    ADD_FAILURE() << "no menu item " << path;
    return {};
}

// The paths of a menu's ticked items, submenus' included.
juce::StringArray tickedItems(const juce::PopupMenu& menu, const juce::String& prefix = {})
{
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator items{menu}; items.next();)
    {
        const auto& item = items.getItem();
        if (item.isTicked)
            ticked.add(prefix + item.text);
        if (item.subMenu != nullptr)
            ticked.addArray(tickedItems(*item.subMenu, prefix + item.text + "/"));
    }
    return ticked;
}
} // namespace

TEST_F(EditorWindow, FixedSizeAndLayout)
{
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 500);
    EXPECT_FALSE(editor->isResizable());
    EXPECT_TRUE(processor.hasEditor());

    using R = juce::Rectangle<int>;
    const std::pair<juce::Component*, R> table[] = {
        {&page().find("gui"), R(0, 0, 1000, 500)},      {&page().noteButton(), R(232, 31, 54, 25)},
        {&page().find("menuRow"), R(294, 31, 416, 25)}, {&page().restartButton(), R(294, 31, 25, 25)},
        {&page().fillSwitch(), R(323, 31, 36, 25)},     {&page().duplicateButton(), R(363, 31, 25, 25)},
        {&page().diceButton(), R(392, 31, 25, 25)},     {&page().nameDisplay(), R(422, 31, 139, 25)},
        {&page().fileMenu(), R(566, 31, 64, 25)},       {&page().saveButton(), R(635, 31, 75, 25)},
        {&page().syncToggle(), R(716, 31, 40, 25)},     {&page().viewport(), R(0, 78, 1000, 402)},
        {&page().keyboard(), R(182, 19, 300, 42)},      {&page().channelChoice(), R(186, 31, 40, 25)},
        {&page().keysChoice(), R(128, 31, 52, 25)},
    };
    for (const auto& [component, bounds] : table)
        EXPECT_EQ(inGui(*component), bounds) << component->getName();

    auto& list = page().moduleList();
    EXPECT_EQ(list.getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(list.getHeight(), 390);
    EXPECT_EQ(list.getWidth(), 941);
    EXPECT_EQ(list.getModule(2).getX(), 479);
    EXPECT_FALSE(page().keyboard().isVisible());
    EXPECT_FALSE(page().viewport().getHorizontalScrollBar().isVisible());

    click(page().addCard(), {100.0f, 100.0f});
    EXPECT_EQ(list.getWidth(), 1167);
    EXPECT_TRUE(page().viewport().getHorizontalScrollBar().isVisible());
    const auto thumb = paintWindow().getPixelAt(30, 78 + 397);
    EXPECT_EQ(thumb, juce::Colour(180, 210, 187)) << "the scroll bar's thumb";
}

// Every button that shows only an icon says what it does in a tooltip; the menu row's icons fill most of
// their buttons; the maker's wordmark stands clear of the Sync switch.
TEST_F(EditorWindow, IconButtonsHaveTooltipsAndReadableIcons)
{
    const auto panel = WindowPage(page().moduleList().getModule(0));
    page().moduleList().getModule(0).refresh();
    const std::pair<const char*, juce::Button*> iconButtons[] = {
        {"restart", &page().restartButton()},
        {"duplicate", &page().duplicateButton()},
        {"dice", &page().diceButton()},
        {"dot menu", &panel.dotMenu()},
        {"octave up", &panel.octaveUp()},
        {"octave down", &panel.octaveDown()},
        {"semitone up", &panel.semitoneUp()},
        {"semitone down", &panel.semitoneDown()},
        {"previous steps", &panel.previousSteps()},
        {"next steps", &panel.nextSteps()},
    };
    for (const auto& [name, button] : iconButtons)
        EXPECT_TRUE(button->getTooltip().isNotEmpty()) << name;

    for (auto* button : {&page().restartButton(), &page().duplicateButton(), &page().diceButton()})
    {
        const auto image = snapshot(*button);
        juce::Rectangle<int> icon;
        for (int y = 3; y < image.getHeight() - 3; ++y)
            for (int x = 3; x < image.getWidth() - 3; ++x)
                if (image.getPixelAt(x, y).getBrightness() < 0.6f)
                    icon = icon.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : icon.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        EXPECT_GE(juce::jmax(icon.getWidth(), icon.getHeight()), 14) << button->getComponentID();
    }

    const auto image = paintWindow();
    const auto syncRight = inGui(page().syncToggle()).getRight();
    int wordmarkLeft = 1000;
    for (int y = 20; y < 70; ++y)
        for (int x = syncRight; x < wordmarkLeft; ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.97f)
                wordmarkLeft = x;
    EXPECT_GE(wordmarkLeft - syncRight, 12) << "the wordmark's distance from the Sync switch";
}

TEST_F(EditorWindow, NoteSelectorPicksTheBaseNoteFromThePopUpKeyboard)
{
    auto& note = page().noteButton();
    EXPECT_EQ(page().noteName(), "C1");
    EXPECT_EQ(page().keyboard().getRangeStart(), 1) << "note 0 is not offered";

    click(note, {17.0f, 12.0f});
    EXPECT_TRUE(page().keyboard().isVisible());

    playKey(52);
    pumpMessages(50); // the note selector's click is posted
    EXPECT_EQ(raw(Ids::midiNoteNumber), 52.0f);
    EXPECT_EQ(page().noteName(), "E2");
    EXPECT_FALSE(page().keyboard().isVisible());

    raw(Ids::midiNoteNumber) = 60.0f; // a preset or the host changes it
    waitForTheWindow(150);
    EXPECT_EQ(page().noteName(), "C3") << "shown within a tenth of a second, with no pointer over it";

    // Escape, or a click anywhere but on the keyboard, closes it and chooses nothing.
    click(note, {17.0f, 12.0f});
    ASSERT_TRUE(page().keyboard().isVisible());
    EXPECT_TRUE(page().keyboard().hasKeyboardFocus(true));
    pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(page().keyboard().isVisible());

    click(note, {17.0f, 12.0f});
    ASSERT_TRUE(page().keyboard().isVisible());
    click(page().moduleList().getModule(0), {205.0f, 100.0f});
    EXPECT_FALSE(page().keyboard().isVisible());
    EXPECT_EQ(raw(Ids::midiNoteNumber), 60.0f);
}

// The keyboard opens on the base note, marked and in view; a hovered key keeps its colour family; each C is
// labelled whole; a drag across keys chooses the key where it ends and closes the keyboard.
TEST_F(EditorWindow, KeyboardShowsTheBaseNoteAndChoosesWhereADragEnds)
{
    raw(Ids::midiNoteNumber) = 70.0f;
    click(page().noteButton(), {17.0f, 12.0f});
    auto& keyboard = page().keyboard();
    ASSERT_TRUE(keyboard.isVisible());
    const auto pixelAt = [&](juce::Point<float> point)
    {
        const auto p = inWindow(keyboard, point).toInt();
        return paintWindow().getPixelAt(p.x, p.y);
    };
    const auto inView = [&](int note)
    {
        const auto key = keyboard.getRectangleForKey(note);
        return key.getX() >= 0.0f && key.getRight() <= static_cast<float>(keyboard.getWidth());
    };

    EXPECT_TRUE(inView(70));
    const auto marked = pixelAt(keyboard.getRectangleForKey(70).getCentre());
    EXPECT_GT(marked.getGreen(), marked.getRed() + 15) << "the base note, A#3, marked green";
    EXPECT_LT(marked.getBrightness(), 0.7f) << "as a black key";
    const auto white = keyboard.getRectangleForKey(72);
    const auto whitePoint = juce::Point<float>{white.getCentreX(), white.getBottom() - 18.0f};
    EXPECT_EQ(pixelAt(whitePoint), juce::Colours::white);

    moveTo(keyboard, whitePoint);
    EXPECT_GT(pixelAt(whitePoint).getBrightness(), 0.85f) << "a hovered white key stays light";
    const auto otherBlack = keyboard.getRectangleForKey(73);
    moveTo(keyboard, otherBlack.getCentre());
    EXPECT_LT(pixelAt(otherBlack.getCentre()).getBrightness(), 0.5f) << "a hovered black key stays dark";
    savePicture(window, "window-keyboard");

    const auto font = BaseNoteKeyboard::labelFont();
    EXPECT_GE(font.getHeight(), 12.0f);
    for (const auto* name : {"C2", "C5", "C9"})
        EXPECT_LE(font.getStringWidthFloat(name), keyboard.getKeyWidth() - 2.0f) << name;

    // A press on one key, a drag over two more, the release on the last.
    press(keyboard, keyPoint(72));
    for (const int note : {74, 76})
        sendMouse(inWindow(keyboard, keyPoint(note)),
                  juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    release(keyboard, keyPoint(76));
    EXPECT_TRUE(waitUntil([&] { return !keyboard.isVisible(); })) << "the keyboard closes";
    EXPECT_EQ(raw(Ids::midiNoteNumber), 76.0f) << "the key the drag ended on";
    EXPECT_EQ(page().noteName(), "E4");
}

// Each of the menu row's commands reaches the class that does its work: restart and duplicate the window's
// frame, the file commands the processor's pattern replacer (through the editor).
TEST_F(EditorWindow, MenuRowCommandsAreCarriedOut)
{
    HostView host(processor);
    click(page().restartButton(), {12.0f, 12.0f});
    EXPECT_EQ(raw(Ids::resetLoop), 1.0f);
    EXPECT_TRUE(host.told.empty()) << "restart raises the trigger itself: no edit the host is told of";
    EXPECT_FALSE(editor->undo()) << "nor one to undo";

    click(page().duplicateButton(), {12.0f, 12.0f});
    paintWindow();
    EXPECT_EQ(raw(Ids::numberOfModules), 6.0f);

    ChosenFile chooser;
    processor.setPresetChooser(&chooser);
    chooser.file = juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn");
    page().fileMenu().chooseItem(fileButton::loadItem);
    EXPECT_EQ(processor.getPresetName(), "plain-form");
    page().fileMenu().chooseItem(0);
    EXPECT_EQ(processor.getPresetName(), "plain-form") << "a dismissed menu does nothing";

    chooser.file = temporaryHome.folder.getChildFile("kept.qrvn");
    click(page().saveButton(), {40.0f, 12.0f});
    EXPECT_TRUE(chooser.file.existsAsFile());
    EXPECT_EQ(processor.getPresetName(), "kept");

    page().fileMenu().chooseItem(fileButton::newItem);
    EXPECT_EQ(processor.getPresetName(), "<untitled>");
    EXPECT_EQ(raw(Ids::numberOfModules), 3.0f);
}

TEST_F(EditorWindow, NameDisplayFollowsEveryReplacement)
{
    auto& name = page().nameDisplay();
    EXPECT_EQ(name.getPresetName(), "<untitled>");

    processor.run(PatternReplacer::Command::newBeat);
    paintWindow();
    EXPECT_EQ(name.getPresetName(), "<untitled>");
    EXPECT_EQ(raw(Ids::loadSaveState), 0.0f) << "the window took the flag";
    window.removeFromDesktop();
    editor.reset();
    open();
    EXPECT_EQ(page().nameDisplay().getPresetName(), "<untitled>") << "one spelling, reopened too";

    ASSERT_TRUE(processor.loadPresetFile(juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn")));
    paintWindow();
    EXPECT_EQ(page().nameDisplay().getPresetName(), "plain-form");
    EXPECT_EQ(WindowPage(page().moduleList().getModule(1)).beatsLabel().getText(), "7");

    ASSERT_TRUE(processor.savePresetFile(temporaryHome.folder.getChildFile("groove.qrvn")));
    paintWindow();
    EXPECT_EQ(page().nameDisplay().getPresetName(), "groove");
}

// After every kind of replacement (and a setting of the plug-in's changed elsewhere) the window shows, within
// its next refresh, exactly what a window opened afresh on the new pattern shows. Compared as the display
// holds them, so a part that drew the new pattern only where something else asked it to cannot pass.
TEST_F(EditorWindow, EveryReplacementShowsWhatAFreshWindowShows)
{
    ChosenFile chooser;

    // Host states whose counts, steps, values (chances and conditions among them) and modules differ from the
    // patterns before them.
    const auto stateWith = [](float selection, float bars, int modules, bool varying, KeySettings keys = {})
    {
        QuorvinAudioProcessor source;
        source.setKeySettings(keys);
        auto& values = source.getValueTreeState();
        values.getRawParameterValue(Ids::module(Ids::selectionOfBeats, 0))->store(selection);
        values.getRawParameterValue(Ids::module(Ids::numberOfBars, 1))->store(bars);
        values.getRawParameterValue(Ids::beat(Ids::beatOnOff, 0, 2))->store(0.0f);
        values.getRawParameterValue(Ids::beat(Ids::velocity, 0, 1))->store(0.2f);
        if (varying)
        {
            source.rawValueOf(Ids::beat(Ids::chance, 0, 1))->store(40.0f);
            source.rawValueOf(Ids::beat(Ids::condition, 1, 2))
                ->store(static_cast<float>(StepDecision::codeOf({2, 4})));
        }
        values.getRawParameterValue(Ids::numberOfModules)->store(static_cast<float>(modules));
        for (int slot = 3; slot < modules; ++slot)
            values.getRawParameterValue(Ids::module(Ids::moduleTurnedOn, slot))->store(1.0f);
        juce::MemoryBlock blob;
        source.getStateInformation(blob);
        return blob;
    };
    const auto restored = stateWith(6.0f, 3.0f, 4, true);
    const auto restoredSteady = stateWith(6.0f, 3.0f, 4, false);
    const auto restoredKeys = stateWith(6.0f, 3.0f, 4, false, {4, KeySettings::Mode::hold, true});
    const auto restoredElsewhere = stateWith(2.0f, 1.0f, 3, true);
    const auto restore = [this](const juce::MemoryBlock& blob)
    { processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); };
    const auto keyedFile = temporaryHome.folder.getChildFile("keyed.qrvn");
    {
        QuorvinAudioProcessor source;
        source.setKeySettings({12, KeySettings::Mode::transpose, false});
        ASSERT_TRUE(source.savePresetFile(keyedFile));
    }

    const auto factoryProgram = [this](const juce::String& name)
    {
        for (int program = 0; program < processor.getNumPrograms(); ++program)
            if (processor.getProgramName(program) == name)
                return program;
        ADD_FAILURE() << "no factory program " << name;
        return 0;
    };

    struct Case
    {
        const char* name;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"load beat of a factory file with other step counts",
         [&]
         {
             chooser.file = juce::File{QUORVIN_PRESETS_DIR}.getChildFile("Seven Eight 2+2+3.qrvn");
             processor.run(PatternReplacer::Command::loadBeat);
         }},
        {"new beat", [&] { processor.run(PatternReplacer::Command::newBeat); }},
        {"a factory program", [&] { processor.setCurrentProgram(factoryProgram("Shrinking Bars 4-3-2-1")); }},
        {"a host restore", [&] { restore(restored); }},
        {"a host restore that differs only in chances and conditions", [&] { restore(restoredSteady); }},
        {"a host restore that differs only in the keys' settings", [&] { restore(restoredKeys); }},
        {"the keys' settings set elsewhere",
         [&] {
             processor.setKeySettings({KeySettings::anyChannel, KeySettings::Mode::retrigger, false});
         }},
        {"load beat of a file that names the keys' settings",
         [&]
         {
             chooser.file = keyedFile;
             processor.run(PatternReplacer::Command::loadBeat);
         }},
        {"Save As",
         [&]
         {
             chooser.file = temporaryHome.folder.getChildFile("kept.qrvn");
             processor.run(PatternReplacer::Command::saveAs);
         }},
        {"a host restore from a thread of its own",
         [&] { std::thread([&] { restore(restoredElsewhere); }).join(); }},
        {"a factory program after a restore",
         [&] { processor.setCurrentProgram(factoryProgram("Son Clave 3-2")); }},
        // Shown waiting until the loop's start (Son Clave's two bars), then finished by the message thread.
        {"a program change from the keys at the loop's start",
         [&]
         {
             processor.setKeySettings({0, KeySettings::Mode::transpose, false});
             BlockRunner runner(processor, 48000.0, 512);
             juce::MidiBuffer change;
             change.addEvent(juce::MidiMessage::programChange(1, factoryProgram("Five Against Four")), 100);
             runner.process(512, change);
             EXPECT_TRUE(waitUntil(
                 [&]
                 {
                     return page().nameDisplay().getShownText() ==
                            juce::String::fromUTF8("Son Clave 3-2\n\xe2\x86\x92 Five Against Four");
                 }));
             runner.play(2 * 96000, {512});
             processor.setPlayHead(nullptr);
             processor.finishPatternSwitch();
             EXPECT_TRUE(
                 waitUntil([&] { return page().nameDisplay().getShownText() == "Five Against Four"; }));
             EXPECT_EQ(processor.getPresetName(), "Five Against Four");
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        processor.setPresetChooser(&chooser);
        c.replace();
        waitForTheWindow(150);
        const auto shown = ScreenGrab::settled(window);
        ASSERT_TRUE(shown.isValid()) << "the display can be read";

        window.removeFromDesktop();
        editor.reset();
        open();
        const auto fresh = ScreenGrab::settled(window);
        EXPECT_EQ(ScreenGrab::differingPixels(shown, fresh), 0);
    }
}

TEST_F(EditorWindow, AHostRestoreWhileClosedShowsWhenTheWindowOpens)
{
    QuorvinAudioProcessor source;
    source.getValueTreeState().getRawParameterValue(Ids::module(Ids::numberOfBeats, 0))->store(5.0f);
    ASSERT_TRUE(source.savePresetFile(temporaryHome.folder.getChildFile("restored.qrvn")));
    juce::MemoryBlock blob;
    source.getStateInformation(blob);

    window.removeFromDesktop();
    editor.reset();
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    open();

    EXPECT_EQ(raw(Ids::loadSaveState), 0.0f);
    EXPECT_EQ(page().nameDisplay().getPresetName(), "restored");
    EXPECT_EQ(WindowPage(page().moduleList().getModule(0)).beatsLabel().getText(), "5");
}

TEST_F(EditorWindow, EditsInTheWindowMarkTheProjectChanged)
{
    ProjectChanges host{processor};

    waitForTheWindow(400);
    EXPECT_EQ(host.count, 0) << "opening the window is no edit";

    auto& wheel = WindowPage(page().moduleList().getModule(0)).wheel();
    click(wheel, {96.0f + 50.0f, 96.0f - 55.0f});
    click(wheel, {96.0f + 50.0f, 96.0f - 55.0f});
    click(wheel, {96.0f + 50.0f, 96.0f - 55.0f});
    waitForTheWindow(400);
    EXPECT_EQ(host.count, 1) << "edits in quick succession mark the project changed once";

    // Host automation, a restore and a preset load are no edits of the window's.
    processor.getParameters()[5]->setValueNotifyingHost(0.5f);
    QuorvinAudioProcessor source;
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_TRUE(processor.loadPresetFile(juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn")));
    waitForTheWindow(400);
    EXPECT_EQ(host.count, 1);
}

// An open window that nothing happens to costs next to nothing: no layout pass, no repaint.
TEST_F(EditorWindow, AnIdleWindowNeitherLaysOutNorRepaints)
{
    struct PaintCounter : juce::Component
    {
        int paints = 0;
        void paint(juce::Graphics&) override { ++paints; }
    } overlay;
    overlay.setInterceptsMouseClicks(false, false);
    editor->addAndMakeVisible(overlay);
    overlay.setBounds(editor->getLocalBounds());

    struct LayoutCounter : juce::ComponentListener
    {
        int layouts = 0;
        void componentMovedOrResized(juce::Component&, bool, bool) override { ++layouts; }
    } layouts;
    auto& list = page().moduleList();
    list.addComponentListener(&layouts);
    for (int p = 0; p < 32; ++p)
        list.getModule(p).addComponentListener(&layouts);

    // The window's first paints and layouts may come late on a busy machine: it has settled once a few of its
    // refresh rounds pass without either.
    const auto quiet = [&]
    {
        overlay.paints = 0;
        layouts.layouts = 0;
        pumpMessages(300);
        return overlay.paints == 0 && layouts.layouts == 0;
    };
    ASSERT_TRUE(waitUntil(quiet)) << "the window never stopped painting";
    pumpMessages(1000);
    EXPECT_EQ(layouts.layouts, 0);
    EXPECT_EQ(overlay.paints, 0);

    // A change from outside is shown, once.
    raw(Ids::module(Ids::numberOfBeats, 0)) = 9.0f;
    EXPECT_TRUE(waitUntil([&] { return overlay.paints > 0; }));
    EXPECT_EQ(layouts.layouts, 0) << "the row itself did not change";

    list.removeComponentListener(&layouts);
    for (int p = 0; p < 32; ++p)
        list.getModule(p).removeComponentListener(&layouts);
}

// Whatever changes the stored values from outside the window, the panels show it within a tenth of a second;
// the row then edits what it shows.
TEST_F(EditorWindow, PanelsShowWhatChangedOutsideTheWindow)
{
    auto& list = page().moduleList();
    const auto panelAt = [&](int position) { return WindowPage(list.getModule(position)); };
    const auto rowOrder = [&] { return WindowPage::shownSlots(list); };

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };

    QuorvinAudioProcessor source;
    auto& sourceValues = source.getValueTreeState();
    sourceValues.getRawParameterValue(Ids::module(Ids::selectionOfBeats, 1))->store(6.0f);
    sourceValues.getRawParameterValue(Ids::beat(Ids::semitone, 1, 1))->store(5.0f);
    sourceValues.getRawParameterValue(Ids::beat(Ids::sustain, 1, 1))->store(1.0f);
    juce::MemoryBlock blob;
    source.getStateInformation(blob);

    // A preset that plays slot 2 first, then 0, then 1.
    QuorvinAudioProcessor reordered;
    for (const auto& [entry, slot] : {std::pair{0, 2.0f}, std::pair{1, 0.0f}, std::pair{2, 1.0f}})
        reordered.getValueTreeState()
            .getRawParameterValue(Ids::module(Ids::moduleReadOrder, entry))
            ->store(slot);
    const auto preset = temporaryHome.folder.getChildFile("two-first.qrvn");
    ASSERT_TRUE(reordered.savePresetFile(preset));

    const Case cases[] = {
        {"host automation of the steps",
         [&] { processor.getParameters()[5 + 5 * 1]->setValueNotifyingHost(7.0f / 31.0f); },
         [&] { EXPECT_EQ(panelAt(1).beatsLabel().getText(), "8"); }},
        {"a host restore",
         [&] { processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); },
         [&]
         {
             EXPECT_EQ(panelAt(1).selectionLabel().getText(), "6");
             EXPECT_EQ(panelAt(1).stepRow().getNumSteps(), 6);
             EXPECT_EQ(panelAt(1).noteLabel().getText(), "+5 / F1");
             EXPECT_TRUE(panelAt(1).sustainToggle().getToggleState());
         }},
        {"new beat", [&] { processor.run(PatternReplacer::Command::newBeat); },
         [&]
         {
             EXPECT_EQ(panelAt(1).selectionLabel().getText(), "4");
             EXPECT_EQ(panelAt(1).stepRow().getNumSteps(), 4);
             EXPECT_FALSE(panelAt(1).sustainToggle().getToggleState());
         }},
        {"a preset playing 2, 0, 1", [&] { ASSERT_TRUE(processor.loadPresetFile(preset)); },
         [&] {
             EXPECT_EQ(rowOrder(), (std::vector<int>{2, 0, 1}));
         }},
        {"a base note from the host", [&] { raw(Ids::midiNoteNumber) = 48.0f; },
         [&] { EXPECT_EQ(page().noteName(), "C2"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        waitForTheWindow(150);
        c.check();
    }

    // A drag now swaps the first two of the row as loaded.
    dragAcross(list.getModule(0), {205.0f, 100.0f}, {30.0f, 30.0f, 30.0f, 30.0f});
    EXPECT_EQ(rowOrder(), (std::vector<int>{0, 2, 1}));
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_EQ(raw(Ids::module(Ids::moduleReadOrder, entry)),
                  static_cast<float>(rowOrder()[static_cast<std::size_t>(entry)]));
}

// Only the panels in view follow the stored values as they change; one scrolled into view shows them as it
// comes, before the window's next refresh.
TEST_F(EditorWindow, APanelScrolledIntoViewShowsWhatChangedWhileItWasOut)
{
    raw(Ids::numberOfModules) = 6.0f;
    for (int slot = 3; slot < 6; ++slot)
        raw(Ids::module(Ids::moduleTurnedOn, slot)) = 1.0f;
    waitForTheWindow(150);

    auto& last = page().moduleList().getModule(5);
    ASSERT_FALSE(page().viewport().getViewArea().intersects(last.getBounds()));
    raw(Ids::module(Ids::numberOfBeats, 5)) = 9.0f;
    raw(Ids::module(Ids::selectionOfBeats, 5)) = 2.0f;
    waitForTheWindow(150);

    page().viewport().setViewPosition(page().moduleList().getWidth(), 0);
    EXPECT_EQ(WindowPage(last).beatsLabel().getText(), "9");
    EXPECT_EQ(WindowPage(last).stepRow().getNumSteps(), 2);
}

// A count typed but not confirmed when the window closes is kept, as a click elsewhere would keep it.
TEST_F(EditorWindow, ClosingTheWindowKeepsATypedCount)
{
    auto& label = WindowPage(page().moduleList().getModule(0)).beatsLabel();
    click(label, {20.0f, 9.0f});
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    auto* peer = window.getPeer();
    for (const auto character : juce::String("7"))
        peer->handleKeyPress(juce::KeyPress(static_cast<int>(character), {}, character));

    window.removeFromDesktop();
    editor.reset();
    EXPECT_EQ(raw(Ids::module(Ids::numberOfBeats, 0)), 7.0f);
    open();
}

// The Sync switch sets the mode, shows it, and marks the project changed; a host restore shows through it.
TEST_F(EditorWindow, SyncSwitchShowsAndSetsTheMode)
{
    ProjectChanges host{processor};

    auto& sync = page().syncToggle();
    const auto backgroundOf = [&] { return paintWindow().getPixelAt(716 + 3, 31 + 12); };
    EXPECT_FALSE(processor.getFollowsHost());
    EXPECT_EQ(backgroundOf(), Palette::white);

    click(sync, {20.0f, 12.0f});
    EXPECT_TRUE(processor.getFollowsHost());
    EXPECT_EQ(host.count, 1);
    sync.setState(juce::Button::buttonNormal); // the pointer leaves
    EXPECT_EQ(backgroundOf(), Palette::toggleGreen);

    click(sync, {20.0f, 12.0f});
    sync.setState(juce::Button::buttonNormal);
    EXPECT_FALSE(processor.getFollowsHost());
    EXPECT_EQ(backgroundOf(), Palette::white);
    EXPECT_EQ(host.count, 2);

    QuorvinAudioProcessor following;
    following.setFollowsHost(true);
    juce::MemoryBlock blob;
    following.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(backgroundOf(), Palette::toggleGreen) << "the restore shows at the next paint";
}

// The output channel is chosen in the window: the notes then leave on it, the project is marked changed, and
// a restore shows its own channel; it is no host parameter.
TEST_F(EditorWindow, OutputChannelIsChosenInTheWindow)
{
    ProjectChanges changes{processor};
    HostView host{processor};
    auto& channel = page().channelChoice();
    EXPECT_EQ(channel.getText(), "Ch 2");
    const auto parameterCount = processor.getParameters().size();

    channel.chooseItem(7);
    EXPECT_EQ(processor.getOutputChannel(), 7);
    EXPECT_EQ(channel.getText(), "Ch 7");
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(host.told.empty()) << "no parameter changed";
    EXPECT_EQ(processor.getParameters().size(), parameterCount);
    channel.chooseItem(0);
    EXPECT_EQ(processor.getOutputChannel(), 7) << "a dismissed menu sets nothing";

    BlockRunner player{processor, 48000.0, 512};
    player.play(48000, {512});
    const auto ons = notesOf(player.events, true);
    ASSERT_FALSE(ons.empty());
    for (const auto& on : ons)
        EXPECT_EQ(on.message.getChannel(), 7);

    QuorvinAudioProcessor source;
    source.setOutputChannel(12);
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_TRUE(waitUntil([&] { return channel.getText() == "Ch 12"; }));
}

// The keys' settings are chosen from the KEYS menu: each item sets what it names, the menu ticks what is set,
// the button shows the mode and the input channel, and the project is marked changed; no host parameter
// changes, the pattern plays as chosen, and a state saved after the choices restores them. A change made
// elsewhere shows at the window's next refresh.
TEST_F(EditorWindow, KeySettingsAreChosenInTheWindow)
{
    using Mode = KeySettings::Mode;
    ProjectChanges changes{processor};
    HostView host{processor};
    auto& keys = page().keysChoice();
    const auto parameterCount = processor.getParameters().size();
    EXPECT_EQ(keys.getText(), "KEYS\nOff");
    EXPECT_EQ(tickedItems(keys.menu()).joinIntoString(", "), "Off, Input channel/Any");

    // In turn, each from the settings the row before left.
    const struct
    {
        const char* item;
        KeySettings settings;
        const char* shown;
        const char* ticked;
    } rows[] = {
        {"Transpose", {0, Mode::transpose, false}, "KEYS\nTranspose", "Transpose, Input channel/Any"},
        {"Input channel/5",
         {5, Mode::transpose, false},
         "KEYS Ch 5\nTranspose",
         "Transpose, Input channel/5"},
        {"Hold", {5, Mode::hold, false}, "KEYS Ch 5\nHold", "Hold, Input channel/5"},
        {"Key velocity scales notes",
         {5, Mode::hold, true},
         "KEYS Ch 5\nHold",
         "Hold, Input channel/5, Key velocity scales notes"},
        {"Input channel/16",
         {16, Mode::hold, true},
         "KEYS Ch 16\nHold",
         "Hold, Input channel/16, Key velocity scales notes"},
        {"Retrigger",
         {16, Mode::retrigger, true},
         "KEYS Ch 16\nRetrigger",
         "Retrigger, Input channel/16, Key velocity scales notes"},
        {"Input channel/Any",
         {0, Mode::retrigger, true},
         "KEYS\nRetrigger",
         "Retrigger, Input channel/Any, Key velocity scales notes"},
        {"Key velocity scales notes",
         {0, Mode::retrigger, false},
         "KEYS\nRetrigger",
         "Retrigger, Input channel/Any"},
        {"Off", {0, Mode::off, false}, "KEYS\nOff", "Off, Input channel/Any"},
    };
    for (const auto& [item, settings, shown, ticked] : rows)
    {
        SCOPED_TRACE(item);
        const auto changesBefore = changes.count;
        keys.chooseItem(itemAt(keys.menu(), item).itemID);
        EXPECT_TRUE(processor.getKeySettings() == settings);
        EXPECT_EQ(keys.getText(), shown);
        EXPECT_EQ(tickedItems(keys.menu()).joinIntoString(", "), ticked);
        EXPECT_EQ(changes.count, changesBefore + 1);
    }
    const auto changesMade = changes.count;
    keys.chooseItem(0);
    keys.chooseItem(itemAt(keys.menu(), "Off").itemID);
    EXPECT_EQ(changes.count, changesMade) << "a dismissed menu, or the mode already set, changes nothing";
    EXPECT_TRUE(host.told.empty()) << "no parameter changed";
    EXPECT_EQ(processor.getParameters().size(), parameterCount);

    // Held on channel 7: nothing plays until a key comes in on it, then the pattern plays moved to the key
    // (G1, seven semitones over the base note C1).
    for (const auto* item : {"Hold", "Input channel/7"})
        keys.chooseItem(itemAt(keys.menu(), item).itemID);
    BlockRunner player{processor, 48000.0, 512};
    player.play(24064, {512});
    EXPECT_TRUE(notesOf(player.events, true).empty());
    juce::MidiBuffer key;
    key.addEvent(juce::MidiMessage::noteOn(7, 43, 0.8f), 0);
    player.process(512, key);
    player.play(24064, {512});
    const auto ons = notesOf(player.events, true);
    ASSERT_FALSE(ons.empty());
    for (const auto& on : ons)
        EXPECT_EQ(on.message.getNoteNumber(), 43);

    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    QuorvinAudioProcessor restored;
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_TRUE(restored.getKeySettings() == (KeySettings{7, Mode::hold, false}));

    processor.setKeySettings({3, Mode::transpose, true});
    EXPECT_TRUE(waitUntil([&] { return keys.getText() == "KEYS Ch 3\nTranspose"; }));
}

// While the host plays, the sounding step is marked on its wheel and in its step row, and its panel wears an
// outline; nothing is marked while it is stopped.
TEST_F(EditorWindow, PlayheadShowsTheSoundingStep)
{
    BlockRunner host{processor, 48000.0, 512};
    auto& list = page().moduleList();
    auto& playing = list.getModule(0);
    auto& wheel = WindowPage(playing).wheel();
    const auto segmentPixel = [&](int segment)
    {
        const auto image = paintWindow();
        const auto angle = (static_cast<float>(segment) + 0.5f) * 6.28f / 4.0f;
        const auto p = window
                           .getLocalPoint(&wheel, juce::Point<float>(96.0f + 76.0f * std::sin(angle),
                                                                     96.0f - 76.0f * std::cos(angle)))
                           .toInt();
        return image.getPixelAt(p.x, p.y);
    };

    host.play(30208, {512}); // 0.31 bars: module 0's second beat
    waitForTheWindow(100);
    EXPECT_EQ(wheel.getPlayingBeat(), 2);
    EXPECT_TRUE(playing.isPlaying());
    EXPECT_FALSE(list.getModule(1).isPlaying());
    EXPECT_TRUE(WindowPage(playing).stepRow().getStep(2).isPlaying());
    EXPECT_FALSE(WindowPage(playing).stepRow().getStep(1).isPlaying());
    EXPECT_EQ(segmentPixel(1), Palette::playhead);
    EXPECT_EQ(segmentPixel(0), Palette::selectionGreen);
    savePicture(window, "window-playing");

    host.transport.playing = false;
    host.process(512);
    waitForTheWindow(100);
    EXPECT_EQ(wheel.getPlayingBeat(), 0);
    EXPECT_FALSE(playing.isPlaying());
    EXPECT_EQ(segmentPixel(1), Palette::selectionGreen);
}

// The playhead redraws only what it moves between, and what the display then holds is what a whole repaint
// draws: on a wheel of four segments, whose changes reach the counts in its middle, and on one of 32.
TEST_F(EditorWindow, AMovingPlayheadLeavesWhatAWholeRepaintShows)
{
    for (const float steps : {4.0f, 32.0f})
    {
        SCOPED_TRACE(steps);
        raw(Ids::module(Ids::numberOfBeats, 0)) = steps;
        raw(Ids::module(Ids::selectionOfBeats, 0)) = steps;
        waitForTheWindow(150);

        BlockRunner host{processor, 48000.0, 512};
        const auto samplesPerStep = static_cast<int>(96000.0f / steps);
        for (int step = 1; step <= 6; ++step)
        {
            host.play(samplesPerStep, {512});
            waitForTheWindow(100);
            const auto shown = ScreenGrab::settled(window);
            ASSERT_TRUE(shown.isValid()) << "the display can be read";

            window.repaint();
            const auto whole = ScreenGrab::settled(window);
            EXPECT_EQ(ScreenGrab::differingPixels(shown, whole), 0) << "at step " << step;
        }
        host.transport.playing = false;
        host.process(512);
    }
}

// A panel held by the mouse and dragged over its playing neighbour shows the neighbour around its wheel, as
// the playhead moves on under it; let go, the window shows what a whole repaint shows.
TEST_F(EditorWindow, APanelDraggedOverAPlayingOneShowsItAroundItsWheel)
{
    auto& list = page().moduleList();
    auto& held = list.getModule(1);
    auto& heldWheel = WindowPage(held).wheel();
    BlockRunner host{processor, 48000.0, 512};
    host.play(50176, {512}); // module 0's third beat
    waitForTheWindow(100);
    const auto before = ScreenGrab::settled(window);
    ASSERT_TRUE(before.isValid()) << "the display can be read";

    // 100 pixels to the left (short of the swap at half a panel): the held wheel's corner, outside its disc,
    // lies over the segments of module 0's wheel.
    const auto start = inWindow(held, {205.0f, 100.0f});
    press(held, {205.0f, 100.0f});
    sendMouse({start.x - 100.0f, start.y}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    const auto corner = inWindow(heldWheel, {3.0f, 30.0f}).toInt();
    ASSERT_NE(before.getPixelAt(corner.x, corner.y), Palette::windowGround) << "the corner is over a wheel";

    for (const auto beat : {3, 4})
    {
        SCOPED_TRACE(beat);
        if (beat == 4)
            host.play(24064, {512});
        waitForTheWindow(100);
        EXPECT_EQ(WindowPage(list.getModule(0)).wheel().getPlayingBeat(), beat);
        const auto shown = ScreenGrab::settled(window);
        EXPECT_EQ(shown.getPixelAt(corner.x, corner.y), before.getPixelAt(corner.x, corner.y));
    }

    sendMouse({start.x - 100.0f, start.y}, {});
    juce::ModifierKeys::currentModifiers = {};
    waitForTheWindow(100);
    const auto shown = ScreenGrab::settled(window);
    window.repaint();
    EXPECT_EQ(ScreenGrab::differingPixels(shown, ScreenGrab::settled(window)), 0);
    host.transport.playing = false;
    host.process(512);
}

// Each step's note box names the note the engine plays for it, in a factory pattern that moves steps by
// octaves; the octave buttons still move the semitone offset by 12.
TEST_F(EditorWindow, NoteBoxesNameTheNotesThatPlay)
{
    ASSERT_TRUE(
        processor.loadPresetFile(juce::File{QUORVIN_PRESETS_DIR}.getChildFile("Held Octave Climb.qrvn")));
    BlockRunner host{processor, 48000.0, 512};
    host.play(192000, {512}); // one pass: module 0's eight steps in two bars
    const auto played = notesOf(host.events, true);
    ASSERT_EQ(played.size(), 8u);

    const auto panel = WindowPage(page().moduleList().getModule(0));
    ASSERT_TRUE(waitUntil([&] { return panel.stepRow().getNumSteps() == 8; }));
    for (int step = 1; step <= 8; ++step)
    {
        click(panel.stepRow().getStep(step), {9.0f, 12.0f});
        const auto note = played[static_cast<std::size_t>(step - 1)].message.getNoteNumber();
        EXPECT_TRUE(panel.noteLabel().getText().contains(
            "/ " + juce::MidiMessage::getMidiNoteName(note, true, true, 3)))
            << "step " << step << " plays " << note << ", the box reads " << panel.noteLabel().getText();
    }

    click(panel.stepRow().getStep(3), {9.0f, 12.0f});
    click(panel.octaveUp(), {10.0f, 5.0f});
    EXPECT_EQ(raw(Ids::beat(Ids::semitone, 0, 3)), 12.0f);
    EXPECT_EQ(raw(Ids::beat(Ids::octave, 0, 3)), 1.0f);
    EXPECT_EQ(panel.noteLabel().getText(), "+12 / C3\n+1 oct");
}

// Each gesture made in the window undoes as one step, back to exactly the raw values it started from, and
// redoes again; a restore clears the history.
TEST_F(EditorWindow, UndoAndRedoStepThroughTheGestures)
{
    // Every value of the pattern, those kept only in the pattern too.
    const auto values = [&]
    {
        std::vector<float> all;
        for (const auto& place : ParameterFamilies::tablePlaces())
            if (place.id != Ids::loadSaveState && place.id != Ids::resetLoop)
                all.push_back(raw(place.id).load());
        return all;
    };
    auto& list = page().moduleList();
    const auto panelAt = [&](int position) { return WindowPage(list.getModule(position)); };

    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"a wheel click",
         [&] {
             click(panelAt(0).wheel(), {96.0f + 53.7f, 96.0f - 53.7f});
         }},
        {"a typed count", [&] { typeInto(panelAt(1).beatsLabel(), "7"); }},
        {"an octave step",
         [&] {
             click(panelAt(0).octaveUp(), {10.0f, 5.0f});
         }},
        {"a sustain toggle",
         [&] {
             click(panelAt(2).sustainToggle(), {80.0f, 12.0f});
         }},
        {"a velocity drag for all selected steps",
         [&]
         {
             click(panelAt(1).allSteps(), {15.0f, 10.0f});
             dragUp(panelAt(1).velocityBox(), {45.0f, 10.0f}, 15.0f);
             click(panelAt(1).allSteps(), {15.0f, 10.0f});
         }},
        {"a typed length", [&] { typeInto(panelAt(2).lengthLabel(), "35"); }},
        {"a chance drag",
         [&] {
             dragUp(panelAt(0).chanceBox(), {45.0f, 10.0f}, -30.0f);
         }},
        {"a condition chosen for all selected steps",
         [&]
         {
             click(panelAt(2).allSteps(), {15.0f, 10.0f});
             panelAt(2).conditionChoice().chooseItem(StepDecision::codeOf({1, 2}) + 1);
             click(panelAt(2).allSteps(), {15.0f, 10.0f});
         }},
        {"the dice",
         [&] {
             click(page().diceButton(), {12.0f, 12.0f});
         }},
        {"add",
         [&] {
             click(page().addCard(), {108.0f, 100.0f});
         }},
        {"copy", [&] { panelAt(1).dotMenu().chooseItem(DotMenu::copyItem); }},
        {"duplicate",
         [&] {
             click(page().duplicateButton(), {12.0f, 12.0f});
         }},
        {"delete", [&] { panelAt(0).dotMenu().chooseItem(DotMenu::deleteItem); }},
        {"a drag",
         [&]
         {
             int first = 0;
             while (list.getModule(first).getWidth() == 0)
                 ++first;
             dragAcross(list.getModule(first), {205.0f, 100.0f}, {30.0f, 30.0f, 30.0f, 30.0f});
         }},
        {"a base note",
         [&]
         {
             click(page().noteButton(), {17.0f, 12.0f});
             playKey(53);
         }},
    };

    // The host hears every edit, undo and redo as parameter changes inside gestures, and its view of every
    // parameter matches the stored values.
    HostView host(processor);
    const auto expectHostInLine = [&](const std::string& after)
    {
        int stale = 0;
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            if (ranged == nullptr || ranged->paramID == juce::String(Ids::loadSaveState) ||
                ranged->paramID == juce::String(Ids::resetLoop))
                continue;
            const auto shown = ranged->convertTo0to1(raw(ranged->paramID.toStdString()).load());
            const auto told = host.told.count(parameter->getParameterIndex()) != 0
                                  ? host.told[parameter->getParameterIndex()]
                                  : parameter->getDefaultValue();
            stale += std::abs(told - shown) > 1.0e-6f || std::abs(parameter->getValue() - shown) > 1.0e-6f;
        }
        EXPECT_EQ(stale, 0) << "parameters the host sees wrong after " << after;
        EXPECT_TRUE(host.open.empty()) << after;
    };

    std::vector<std::vector<float>> states{values()};
    for (const auto& [name, gesture] : gestures)
    {
        gesture();
        waitForTheWindow(40);
        states.push_back(values());
        EXPECT_NE(states.back(), states[states.size() - 2]) << name << " changed something";
        expectHostInLine(name);
    }

    for (auto i = states.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE(editor->undo()) << gestures[i - 1].first;
        EXPECT_EQ(values(), states[i - 1]) << "undoing " << gestures[i - 1].first;
        expectHostInLine(std::string("undoing ") + gestures[i - 1].first);
    }
    EXPECT_EQ(host.toldOutsideAGesture, 0);
    EXPECT_EQ(host.gesturesOpenedTwice, 0);
    EXPECT_EQ(host.gesturesEndedUnopened, 0);
    EXPECT_FALSE(editor->undo()) << "nothing older";

    // Redone through the keys: Ctrl+Shift+Z and Ctrl+Y, then undone once with Ctrl+Z.
    editor->grabKeyboardFocus();
    for (std::size_t i = 1; i < states.size(); ++i)
    {
        pressKey(i % 2 == 0
                     ? juce::KeyPress('y', juce::ModifierKeys::commandModifier, 0)
                     : juce::KeyPress(
                           'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ(values(), states[i]) << "redoing " << gestures[i - 1].first;
    }
    pressKey(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(values(), states[states.size() - 2]);
    expectHostInLine("redoing and undoing through the keys");
    waitForTheWindow(150);
    EXPECT_EQ(page().noteName(), juce::MidiMessage::getMidiNoteName(
                                     static_cast<int>(raw(Ids::midiNoteNumber).load()), true, true, 3))
        << "the window shows what an undo put back";

    QuorvinAudioProcessor source;
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    paintWindow();
    EXPECT_FALSE(editor->undo()) << "a restore clears the history";
}

// Ctrl+Z works straight after a count typed and confirmed with Return; the history lives with the plug-in
// instance, so closing and reopening the window keeps it; and an undo or a redo leaves a value the host has
// changed since as the host set it.
TEST_F(EditorWindow, UndoKeepsItsHistoryAndLeavesTheHostsChanges)
{
    auto& beats = raw(Ids::module(Ids::numberOfBeats, 0));
    auto& bars = raw(Ids::module(Ids::numberOfBars, 0));
    const auto typeCount = [&](const juce::String& label, const juce::String& text)
    { typeInto(WindowPage(page().moduleList().getModule(0)).find<juce::Label>(label), text); };
    const auto ctrl = [&](char letter)
    { pressKey(juce::KeyPress(letter, juce::ModifierKeys::commandModifier, 0)); };

    typeCount(juce::String(Ids::numberOfBeats), "7");
    ASSERT_EQ(beats, 7.0f);
    ctrl('z');
    EXPECT_EQ(beats, 4.0f) << "undone by the key, with no click first";

    typeCount(juce::String(Ids::numberOfBeats), "9");
    typeCount(juce::String(Ids::numberOfBars), "3");
    window.removeFromDesktop();
    editor.reset();
    open();
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(bars, 1.0f) << "the history outlived the window";
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(bars, 3.0f);

    // The host moves both values the window set; neither undo nor redo writes over them.
    HostView host(processor);
    auto* beatsParameter = processor.getValueTreeState().getParameter(Ids::module(Ids::numberOfBeats, 0));
    auto* barsParameter = processor.getValueTreeState().getParameter(Ids::module(Ids::numberOfBars, 0));
    barsParameter->setValueNotifyingHost(barsParameter->convertTo0to1(5.0f));
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(bars, 5.0f) << "the host's value stays";
    beatsParameter->setValueNotifyingHost(beatsParameter->convertTo0to1(12.0f));
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(beats, 12.0f);
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(beats, 12.0f);
    EXPECT_EQ(host.toldOutsideAGesture, 2) << "only the host's own two changes";

    // The window's own values still undo and redo after all that.
    typeCount(juce::String(Ids::numberOfBeats), "6");
    ctrl('z');
    EXPECT_EQ(beats, 12.0f);
    ctrl('y');
    EXPECT_EQ(beats, 6.0f);

    // A pattern replaced while the window is closed still clears the history.
    window.removeFromDesktop();
    editor.reset();
    processor.run(PatternReplacer::Command::newBeat);
    open();
    EXPECT_FALSE(editor->undo());
}

// A step's velocity and length edited in the window: each drag or typed value is one host gesture and one
// undo step (for all selected steps at once too), marks the project changed, follows the host's automation
// within a tenth of a second, and is heard from the next note-on.
TEST_F(EditorWindow, VelocityAndLengthEditsAreHostGesturesThatUndoAndPlay)
{
    ProjectChanges changes{processor};
    HostView host(processor);
    BlockRunner player{processor, 48000.0, 512};
    const auto panel = WindowPage(page().moduleList().getModule(0));
    auto& velocity2 = raw(Ids::beat(Ids::velocity, 0, 2));
    const auto nextNoteOfStep2 = [&]
    {
        // Step 2 of module 0 sounds a quarter into each one-bar pass of three bars.
        player.events.clear();
        const auto pass = (player.processed / 288000 + 1) * 288000;
        player.play(pass + 24000 + 512 - player.processed, {512});
        // Any note-on counts, one of velocity 0 too (which a synth takes as a note-off).
        for (const auto& event : player.events)
            if (event.sample == pass + 24000 && (event.message.getRawData()[0] & 0xf0) == 0x90)
                return static_cast<int>(event.message.getVelocity());
        return -1;
    };

    EXPECT_EQ(nextNoteOfStep2(), 101);
    click(panel.stepRow().getStep(2), {9.0f, 12.0f});
    dragUp(panel.velocityBox(), {45.0f, 10.0f}, -40.0f);
    EXPECT_EQ(velocity2, qvMidiMessage::velocityFor(61));
    EXPECT_EQ(nextNoteOfStep2(), 61) << "the next note-on plays the new velocity";

    click(panel.allSteps(), {15.0f, 10.0f});
    typeInto(panel.lengthLabel(), "20");
    for (int beat = 1; beat <= 4; ++beat)
        EXPECT_EQ(raw(Ids::beat(Ids::noteLength, 0, beat)), 0.2f) << beat;
    EXPECT_TRUE(waitUntil([&] { return changes.count > 0; })) << "the project is marked changed";

    EXPECT_TRUE(host.open.empty());
    EXPECT_EQ(host.toldOutsideAGesture, 0);
    EXPECT_EQ(host.gesturesOpenedTwice, 0);
    auto* lengthParameter = processor.getValueTreeState().getParameter(Ids::beat(Ids::noteLength, 0, 3));
    EXPECT_FLOAT_EQ(host.told[lengthParameter->getParameterIndex()], 0.2f) << "the host heard every step";

    ASSERT_TRUE(editor->undo());
    for (int beat = 1; beat <= 4; ++beat)
        EXPECT_EQ(raw(Ids::beat(Ids::noteLength, 0, beat)), 0.5f) << "all four back at once: " << beat;
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(velocity2, 0.8f) << "the whole drag undone in one step";
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(velocity2, qvMidiMessage::velocityFor(61));
    EXPECT_TRUE(waitUntil([&] { return panel.velocityLabel().getText() == "61"; }));

    // The host automates the shown step: the box and the lane follow.
    auto* velocityParameter = processor.getValueTreeState().getParameter(Ids::beat(Ids::velocity, 0, 2));
    velocityParameter->setValueNotifyingHost(0.0f);
    EXPECT_TRUE(waitUntil([&] { return panel.velocityLabel().getText() == "0 rest"; }));
    EXPECT_EQ(nextNoteOfStep2(), -1) << "a rest plays nothing";
    EXPECT_EQ(host.toldOutsideAGesture, 1) << "the host's own change only";
}

// A step's chance and condition edited in the window are kept in the pattern: each edit is one undo step,
// marks the project changed and tells the host nothing; the wheel's dot and the lane follow every edit, undo
// and redo within the window's refresh.
TEST_F(EditorWindow, ChanceAndConditionEditsUndoAndShowOnTheWheelAndLane)
{
    ProjectChanges changes{processor};
    HostView host(processor);
    const auto panel = WindowPage(page().moduleList().getModule(0));
    auto& chance2 = raw(Ids::beat(Ids::chance, 0, 2));
    auto& condition3 = raw(Ids::beat(Ids::condition, 0, 3));
    // The dot's place on segment `beat` of the four.
    const auto dotOn = [&](int beat)
    {
        const auto angle = (static_cast<float>(beat) - 0.5f) * 6.28f / 4.0f;
        const auto image = paintWindow();
        const auto p = window
                           .getLocalPoint(&panel.wheel(), juce::Point<float>(96.0f + 80.0f * std::sin(angle),
                                                                             96.0f - 80.0f * std::cos(angle)))
                           .toInt();
        return image.getPixelAt(p.x, p.y) == Palette::ink;
    };
    const auto laneChanceOf2 = [&]
    {
        const auto image = snapshot(panel.stepLane());
        return image.getPixelAt(panel.stepRow().getStep(2).getBounds().getRight() - 4,
                                panel.stepLane().getHeight() - 3) == Palette::toggleGreen;
    };

    click(panel.stepRow().getStep(2), {9.0f, 12.0f});
    dragUp(panel.chanceBox(), {45.0f, 10.0f}, -40.0f);
    EXPECT_EQ(chance2, 60.0f);
    click(panel.stepRow().getStep(3), {9.0f, 12.0f});
    panel.conditionChoice().chooseItem(StepDecision::whileFill + 1);
    EXPECT_EQ(condition3, static_cast<float>(StepDecision::whileFill));
    EXPECT_TRUE(waitUntil([&] { return dotOn(2) && dotOn(3) && laneChanceOf2(); }))
        << "the window's refresh shows the edits";
    EXPECT_FALSE(dotOn(1));
    EXPECT_TRUE(waitUntil([&] { return changes.count > 0; })) << "the project is marked changed";

    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(condition3, 0.0f);
    EXPECT_TRUE(waitUntil([&] { return !dotOn(3); })) << "the dot goes with the undone condition";
    EXPECT_EQ(panel.conditionChoice().shownCondition(), StepDecision::always);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(chance2, 100.0f) << "the whole drag undone in one step";
    EXPECT_TRUE(waitUntil([&] { return !dotOn(2) && !laneChanceOf2(); }));
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(chance2, 60.0f);
    EXPECT_TRUE(waitUntil([&] { return dotOn(2) && laneChanceOf2(); }));

    EXPECT_TRUE(host.told.empty()) << "values kept in the pattern are not the host's";
    EXPECT_TRUE(host.open.empty());
}

// Fill is on while its switch is held and back as it was on release; a click with Shift latches it on or
// off. Each press reaches the host as a whole gesture of "fill", is no edit to undo, and the switch lights
// while fill is on, the host's automation too.
TEST_F(EditorWindow, FillIsHeldOrLatchedAsWholeHostGestures)
{
    HostView host(processor);
    auto& fill = raw(Ids::fill);
    auto& button = page().fillSwitch();
    const auto index = processor.getValueTreeState().getParameter(Ids::fill)->getParameterIndex();
    const auto lit = [&] { return snapshot(button).getPixelAt(3, 12) == Palette::toggleGreen; };
    const juce::Point<float> middle{18.0f, 12.0f};
    const auto awayFromTheSwitch = [&] { moveTo(page().nameDisplay(), {50.0f, 12.0f}); };

    press(button, middle);
    EXPECT_EQ(fill, 1.0f);
    EXPECT_EQ(host.open, (std::set<int>{index})) << "the gesture lasts while the switch is held";
    release(button, middle);
    awayFromTheSwitch();
    EXPECT_EQ(fill, 0.0f);
    EXPECT_TRUE(host.open.empty());
    EXPECT_FALSE(lit());

    click(button, middle, juce::ModifierKeys::shiftModifier);
    awayFromTheSwitch();
    EXPECT_EQ(fill, 1.0f) << "latched";
    EXPECT_TRUE(host.open.empty());
    EXPECT_TRUE(lit());

    press(button, middle);
    release(button, middle);
    awayFromTheSwitch();
    EXPECT_EQ(fill, 1.0f) << "a held press leaves a latched fill on";

    click(button, middle, juce::ModifierKeys::shiftModifier);
    awayFromTheSwitch();
    EXPECT_EQ(fill, 0.0f) << "unlatched";
    EXPECT_FLOAT_EQ(host.told[index], 0.0f);
    EXPECT_EQ(host.toldOutsideAGesture, 0);
    EXPECT_EQ(host.gesturesOpenedTwice, 0);
    EXPECT_EQ(host.gesturesEndedUnopened, 0);
    EXPECT_FALSE(editor->undo()) << "a performance, not an edit";

    processor.getValueTreeState().getParameter(Ids::fill)->setValueNotifyingHost(1.0f);
    EXPECT_TRUE(waitUntil([&] { return lit(); })) << "the host's automation lights it";
    processor.getValueTreeState().getParameter(Ids::fill)->setValueNotifyingHost(0.0f);
    EXPECT_TRUE(waitUntil([&] { return !lit(); }));
}

// The dice draws a whole seed other than the pattern's, from all the others; it is an edit undone and redone
// like any other.
TEST_F(EditorWindow, TheDiceDrawsANewSeedThatUndoes)
{
    juce::Random random{7};
    const auto top = ParameterFamilies::patternSeed.maximum;
    bool reachedTop = false;
    for (const float current : {0.0f, 1.0f, top, 4096.0f})
        for (int draw = 0; draw < 200; ++draw)
        {
            const auto seed = diceButton::newSeed(current, random);
            ASSERT_NE(seed, current);
            ASSERT_EQ(seed, std::floor(seed));
            ASSERT_GE(seed, 0.0f);
            ASSERT_LE(seed, top);
            reachedTop = reachedTop || seed > top * 0.99f;
        }
    EXPECT_TRUE(reachedTop) << "the draws spread over the whole range";

    auto& seed = raw(Ids::patternSeed);
    const auto before = seed.load();
    click(page().diceButton(), {12.0f, 12.0f});
    const auto drawn = seed.load();
    EXPECT_NE(drawn, before);
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(seed, before);
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(seed, drawn);
    EXPECT_TRUE(page().diceButton().getTooltip().isNotEmpty());
}

TEST_F(EditorWindow, OpensAndClosesRepeatedly)
{
    for (int i = 0; i < 10; ++i)
    {
        window.removeFromDesktop();
        editor.reset();
        open();
        EXPECT_EQ(processor.getActiveEditor(), editor.get());
    }
}
