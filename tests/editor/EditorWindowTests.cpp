#include "DesktopFixture.h"
#include "Palette.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "TemporaryHome.h"

namespace Ids = ParameterIds;

namespace
{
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

    guiBounds& gui() { return editor->getGui(); }
    juce::Image paintWindow() { return snapshot(window); }

    juce::Rectangle<int> inGui(juce::Component& component)
    {
        return gui().getLocalArea(&component, component.getLocalBounds());
    }

    static void pumpMessages(int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }
};
} // namespace

TEST_F(EditorWindow, FixedSizeAndLayout)
{
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 500);
    EXPECT_FALSE(editor->isResizable());
    EXPECT_TRUE(processor.hasEditor());

    auto& row = gui().getMenuRow();
    using R = juce::Rectangle<int>;
    const std::pair<juce::Component*, R> table[] = {
        {&gui(), R(0, 0, 1000, 500)},
        {&gui().getNoteButton(), R(232, 31, 34, 25)},
        {&row, R(294, 31, 416, 25)},
        {&row.getRestartButton(), R(294, 31, 25, 25)},
        {&row.getDuplicateButton(), R(323, 31, 25, 25)},
        {&row.getNameDisplay(), R(353, 31, 175, 25)},
        {&row.getFileButton(), R(533, 31, 86, 25)},
        {&row.getSaveButton(), R(624, 31, 86, 25)},
        {&gui().getSyncSwitch(), R(716, 31, 40, 25)},
        {&gui().getViewport(), R(0, 78, 1000, 402)},
        {&gui().getKeyboard(), R(182, 19, 300, 42)},
    };
    for (const auto& [component, bounds] : table)
        EXPECT_EQ(inGui(*component), bounds) << component->getName();

    auto& list = gui().getModuleList();
    EXPECT_EQ(list.getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(list.getHeight(), 382);
    EXPECT_EQ(list.getWidth(), 941);
    EXPECT_EQ(list.getModule(2).getX(), 479);
    EXPECT_FALSE(gui().getKeyboard().isVisible());
    EXPECT_FALSE(gui().getViewport().getHorizontalScrollBar().isVisible());

    click(list.getAddButton(), {100.0f, 100.0f});
    EXPECT_EQ(list.getWidth(), 1167);
    EXPECT_TRUE(gui().getViewport().getHorizontalScrollBar().isVisible());
    const auto thumb = paintWindow().getPixelAt(30, 78 + 397);
    EXPECT_EQ(thumb, juce::Colour(180, 210, 187)) << "the scroll bar's thumb";
}

TEST_F(EditorWindow, NoteSelectorPicksTheBaseNoteFromThePopUpKeyboard)
{
    auto& note = gui().getNoteButton();
    EXPECT_EQ(note.getNoteName(), "C1");
    EXPECT_EQ(gui().getKeyboard().getRangeStart(), 1) << "note 0 is not offered";

    click(note, {17.0f, 12.0f});
    EXPECT_TRUE(gui().getKeyboard().isVisible());

    gui().getKeyboardState().noteOn(1, 48, 1.0f);
    gui().getKeyboardState().noteOff(1, 48, 0.0f);
    pumpMessages(50); // the note selector's click is posted
    EXPECT_EQ(raw(Ids::midiNoteNumber), 48.0f);
    EXPECT_EQ(note.getNoteName(), "C2");
    EXPECT_FALSE(gui().getKeyboard().isVisible());

    raw(Ids::midiNoteNumber) = 60.0f; // a preset or the host changes it
    pumpMessages(150);
    EXPECT_EQ(note.getNoteName(), "C3") << "shown within a tenth of a second, with no pointer over it";

    // Escape, or a click anywhere but on the keyboard, closes it and chooses nothing.
    click(note, {17.0f, 12.0f});
    ASSERT_TRUE(gui().getKeyboard().isVisible());
    EXPECT_TRUE(gui().getKeyboard().hasKeyboardFocus(true));
    pressKey(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_FALSE(gui().getKeyboard().isVisible());

    click(note, {17.0f, 12.0f});
    ASSERT_TRUE(gui().getKeyboard().isVisible());
    click(gui().getModuleList().getModule(0), {205.0f, 100.0f});
    EXPECT_FALSE(gui().getKeyboard().isVisible());
    EXPECT_EQ(raw(Ids::midiNoteNumber), 60.0f);
}

TEST_F(EditorWindow, MenuRowSendsItsCommands)
{
    auto& row = gui().getMenuRow();
    click(row.getRestartButton(), {12.0f, 12.0f});
    EXPECT_EQ(raw(Ids::resetLoop), 1.0f);

    click(row.getDuplicateButton(), {12.0f, 12.0f});
    paintWindow();
    EXPECT_EQ(raw(Ids::numberOfModules), 6.0f);

    std::vector<std::string> sent;
    menuBar spied{processor.getValueTreeState(), [&](std::string command) { sent.push_back(command); }, [] {},
                  [] {}};
    spied.getFileButton().chooseItem(fileButton::newItem);
    spied.getFileButton().chooseItem(fileButton::loadItem);
    spied.getFileButton().chooseItem(0);
    spied.getSaveButton().triggerClick();
    pumpMessages(50);
    EXPECT_EQ(sent, (std::vector<std::string>{"new", "load", "save"}));
}

TEST_F(EditorWindow, NameDisplayFollowsEveryReplacement)
{
    auto& name = gui().getMenuRow().getNameDisplay();
    EXPECT_EQ(name.getPresetName(), "<untitled>");

    processor.loadOrSaveState("new");
    paintWindow();
    EXPECT_EQ(name.getPresetName(), "< untitled >");
    EXPECT_EQ(raw(Ids::loadSaveState), 0.0f) << "the paint took the flag";

    ASSERT_TRUE(processor.loadPresetFile(juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn")));
    paintWindow();
    EXPECT_EQ(name.getPresetName(), "plain-form");
    EXPECT_EQ(gui().getModuleList().getModule(1).getRhythmDisplay().getWheel().getBeatsLabel().getText(),
              "7");

    ASSERT_TRUE(processor.savePresetFile(temporaryHome.folder.getChildFile("groove.qrvn")));
    paintWindow();
    EXPECT_EQ(name.getPresetName(), "groove");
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
    EXPECT_EQ(gui().getMenuRow().getNameDisplay().getPresetName(), "restored");
    EXPECT_EQ(gui().getModuleList().getModule(0).getRhythmDisplay().getWheel().getBeatsLabel().getText(),
              "5");
}

TEST_F(EditorWindow, EditsInTheWindowMarkTheProjectChanged)
{
    struct HostSide : juce::AudioProcessorListener
    {
        int changedProjects = 0;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changedProjects += details.nonParameterStateChanged ? 1 : 0;
        }
    } host;
    processor.addListener(&host);

    pumpMessages(300);
    EXPECT_EQ(host.changedProjects, 0) << "opening the window is no edit";

    auto& wheel = gui().getModuleList().getModule(0).getRhythmDisplay().getWheel();
    click(wheel, {96.0f + 50.0f, 96.0f - 55.0f});
    pumpMessages(300);
    EXPECT_EQ(host.changedProjects, 1);

    QuorvinAudioProcessor source;
    juce::MemoryBlock blob;
    source.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    pumpMessages(300);
    EXPECT_EQ(host.changedProjects, 1) << "a host restore is no edit";

    processor.removeListener(&host);
}

// The Sync switch sets the mode, shows it, and marks the project changed; a host restore shows through it.
TEST_F(EditorWindow, SyncSwitchShowsAndSetsTheMode)
{
    struct HostSide : juce::AudioProcessorListener
    {
        int changedProjects = 0;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changedProjects += details.nonParameterStateChanged ? 1 : 0;
        }
    } host;
    processor.addListener(&host);

    auto& sync = gui().getSyncSwitch();
    const auto backgroundOf = [&] { return paintWindow().getPixelAt(716 + 3, 31 + 12); };
    EXPECT_FALSE(processor.getFollowsHost());
    EXPECT_EQ(backgroundOf(), Palette::white);

    click(sync, {20.0f, 12.0f});
    EXPECT_TRUE(processor.getFollowsHost());
    EXPECT_EQ(host.changedProjects, 1);
    sync.setState(juce::Button::buttonNormal); // the pointer leaves
    EXPECT_EQ(backgroundOf(), Palette::toggleGreen);

    click(sync, {20.0f, 12.0f});
    sync.setState(juce::Button::buttonNormal);
    EXPECT_FALSE(processor.getFollowsHost());
    EXPECT_EQ(backgroundOf(), Palette::white);
    EXPECT_EQ(host.changedProjects, 2);
    processor.removeListener(&host);

    QuorvinAudioProcessor following;
    following.setFollowsHost(true);
    juce::MemoryBlock blob;
    following.getStateInformation(blob);
    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(backgroundOf(), Palette::toggleGreen) << "the restore shows at the next paint";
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

TEST_F(EditorWindow, Pictures)
{
    savePicture(window, "window-default");

    auto& list = gui().getModuleList();
    for (int i = 0; i < 3; ++i)
    {
        gui().getViewport().setViewPosition(list.getWidth(), 0); // the add card in view
        click(list.getAddButton(), {100.0f, 100.0f});
    }
    gui().getViewport().setViewPosition(300, 0);
    savePicture(window, "window-six-modules-scrolled");
    EXPECT_EQ(raw(Ids::numberOfModules), 6.0f);
}
