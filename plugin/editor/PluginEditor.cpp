#include "editor/PluginEditor.h"

#include "engine/ParameterIds.h"

namespace
{
// The playhead is followed at 30 Hz (on the display refresh that comes after a tick is due); stored values
// are taken in every third tick, and edits reported to the host every ninth at most.
constexpr int ticksPerSecond = 30;
constexpr double tickMilliseconds = 1000.0 / ticksPerSecond;
// A refresh a little early still counts, so a 60 Hz display ticks on every second one.
constexpr double earlyMilliseconds = 4.0;
constexpr int ticksBetweenRefreshes = 3;
constexpr int ticksBetweenReports = 9;

// A window just opened asks for the keyboard on each tick it shows for two seconds, until it has it: a host
// may show its window, and so the plug-in's, a little after making it.
constexpr int keyboardAsks = 2 * ticksPerSecond;

// Ends every value being typed below `component`: kept, as a click elsewhere would keep it, or dropped.
void endTyping(juce::Component& component, bool drop)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        label->hideEditor(drop);

    for (auto* child : component.getChildren())
        endTyping(*child, drop);
}
} // namespace

QuorvinAudioProcessorEditor::QuorvinAudioProcessorEditor(QuorvinAudioProcessor& p,
                                                         juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(p), quorvinProcessor(p),
      gui(state, {[this] { return quorvinProcessor.getFollowsHost(); },
                  [this](bool shouldFollowHost) { quorvinProcessor.setFollowsHost(shouldFollowHost); },
                  [this] { return quorvinProcessor.getOutputChannel(); },
                  [this](int channel) { quorvinProcessor.setOutputChannel(channel); },
                  [this] { return quorvinProcessor.getKeySettings(); },
                  [this](const KeySettings& settings) { quorvinProcessor.setKeySettings(settings); }}),
      history(p.getEditHistory()), keyboardAsksLeft(keyboardAsks)
{
    quorvinProcessor.setPresetChooser(&presetDialogs);
    setSize(1000, 500);
    gui.setComponentID("gui");
    addAndMakeVisible(gui);
    setWantsKeyboardFocus(true);
    addMouseListener(this, true);
    loadSaveState = state.getRawParameterValue(ParameterIds::loadSaveState);
    takeReplacedPattern();
    displayRefresh = juce::VBlankAttachment(this, [this] { displayRefreshed(); });
}

QuorvinAudioProcessorEditor::~QuorvinAudioProcessorEditor()
{
    endTyping(*this, false);
    history.endGesture();
    removeMouseListener(this);

    if (editsToReport)
        quorvinProcessor.updateHostDisplay(
            juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));

    quorvinProcessor.setPresetChooser(nullptr);
}

void QuorvinAudioProcessorEditor::takeReplacedPattern()
{
    if (loadSaveState->exchange(0.0f) != 0.0f)
        patternReplaced();
}

// What the window did before does not apply to a new pattern: the undo history goes, a value being typed is
// dropped, and every panel is made again for it.
void QuorvinAudioProcessorEditor::patternReplaced()
{
    history.clear();
    endTyping(*this, true);
    gui.updateGui(quorvinProcessor.getPresetName());
}

void QuorvinAudioProcessorEditor::resized()
{
    gui.setBounds(getLocalBounds());
}

void QuorvinAudioProcessorEditor::editMade(std::atomic<float>& value, float before, float after)
{
    history.record(value, before, after);
    editsToReport = true;
}

bool QuorvinAudioProcessorEditor::carryOut(WindowCommand command, juce::Component&)
{
    using Command = PatternReplacer::Command;

    if (command == WindowCommand::newBeat)
        quorvinProcessor.run(Command::newBeat);
    else if (command == WindowCommand::loadBeat)
        quorvinProcessor.run(Command::loadBeat);
    else if (command == WindowCommand::saveAs)
        quorvinProcessor.run(Command::saveAs);
    else
        return false;

    return true;
}

void QuorvinAudioProcessorEditor::mouseUp(const juce::MouseEvent&)
{
    history.endGesture();
}

void QuorvinAudioProcessorEditor::mouseEnter(const juce::MouseEvent&)
{
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow>(this);
}

void QuorvinAudioProcessorEditor::mouseExit(const juce::MouseEvent&)
{
    if (!isMouseOver(true))
        tooltips.reset();
}

bool QuorvinAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto letter =
        juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));

    if (!mods.isCommandDown() || mods.isAltDown())
        return false;
    if (letter == 'Z' && !mods.isShiftDown())
        return undo();
    if ((letter == 'Z' && mods.isShiftDown()) || (letter == 'Y' && !mods.isShiftDown()))
        return redo();
    return false;
}

bool QuorvinAudioProcessorEditor::undo()
{
    if (!history.undo())
        return false;

    afterHistoryStep();
    return true;
}

bool QuorvinAudioProcessorEditor::redo()
{
    if (!history.redo())
        return false;

    afterHistoryStep();
    return true;
}

void QuorvinAudioProcessorEditor::afterHistoryStep()
{
    editsToReport = true;
    gui.refresh();
}

void QuorvinAudioProcessorEditor::displayRefreshed()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastTick < tickMilliseconds - earlyMilliseconds)
        return;

    lastTick = now;
    tick();
}

// Its keys (undo) work at once, without a click first.
void QuorvinAudioProcessorEditor::askForTheKeyboard()
{
    if (hasKeyboardFocus(true))
    {
        keyboardAsksLeft = 0;
        return;
    }

    if (!isShowing())
        return;

    --keyboardAsksLeft;
    grabKeyboardFocus();
}

void QuorvinAudioProcessorEditor::tick()
{
    if (keyboardAsksLeft > 0)
        askForTheKeyboard();

    const auto playhead = quorvinProcessor.getPlayhead();
    gui.showPlayhead(playhead.moduleSlot, playhead.beat);

    if (++ticks % ticksBetweenRefreshes != 0)
        return;

    // The window's edits reach the host as parameter changes, which not every host counts as a change of its
    // project; the edits made here mark it changed as well. A restore or a preset is no edit: the host knows.
    if (ticks >= ticksBetweenReports && editsToReport)
    {
        editsToReport = false;
        ticks = 0;
        quorvinProcessor.updateHostDisplay(
            juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    }

    takeReplacedPattern();
    gui.showWaitingPattern(quorvinProcessor.getWaitingPatternName());
    gui.refresh();
}
