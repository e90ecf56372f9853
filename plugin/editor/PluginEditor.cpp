#include "PluginEditor.h"

#include "ParameterIds.h"

#include <cstring>

namespace
{
constexpr int editCheckIntervalMs = 250;
} // namespace

QuorvinAudioProcessorEditor::QuorvinAudioProcessorEditor(QuorvinAudioProcessor& p,
                                                         juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(p), processor(p),
      gui(
          state, [this](std::string command) { processor.loadOrSaveState(command); },
          [this] { return processor.getFollowsHost(); },
          [this](bool shouldFollowHost) { processor.setFollowsHost(shouldFollowHost); })
{
    processor.setPresetChooser(&presetDialogs);
    setSize(1000, 500);
    addAndMakeVisible(gui);
    loadSaveState = state.getRawParameterValue(ParameterIds::loadSaveState);

    // The two flags change without the user editing anything, so they do not count as edits.
    for (const auto& id : processor.getParameterIds())
        if (id != ParameterIds::loadSaveState && id != ParameterIds::resetLoop)
            editableValues.push_back(state.getRawParameterValue(id));

    lastFingerprint = fingerprintOfEdits();
    startTimer(editCheckIntervalMs);
}

QuorvinAudioProcessorEditor::~QuorvinAudioProcessorEditor()
{
    stopTimer();
    processor.setPresetChooser(nullptr);
}

void QuorvinAudioProcessorEditor::paint(juce::Graphics&)
{
    if (loadSaveState->load() == 0.0f)
        return;

    loadSaveState->store(0.0f);
    gui.updateGui(processor.getPresetName());
    lastFingerprint = fingerprintOfEdits();
}

void QuorvinAudioProcessorEditor::resized()
{
    gui.setBounds(getLocalBounds());
}

void QuorvinAudioProcessorEditor::buttonClicked(juce::Button* button)
{
    processor.loadOrSaveState(button->getComponentID().toStdString());
}

// The window's controls store raw values without telling the host; so that a DAW still knows its project has
// changed, an edit seen here marks it changed, at most once per check.
void QuorvinAudioProcessorEditor::timerCallback()
{
    const auto fingerprint = fingerprintOfEdits();

    if (fingerprint == lastFingerprint)
        return;

    lastFingerprint = fingerprint;

    // A replaced parameter set (a host restore, a preset) is not an edit; the host knows of it already.
    if (loadSaveState->load() != 0.0f)
        return;

    processor.updateHostDisplay(
        juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

std::uint64_t QuorvinAudioProcessorEditor::fingerprintOfEdits() const
{
    std::uint64_t hash = 14695981039346656037ull;

    for (const auto* value : editableValues)
    {
        const auto number = value->load();
        std::uint32_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
    }

    return hash;
}
