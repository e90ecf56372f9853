#pragma once

#include "editor/EditHistory.h"
#include "editor/HostGestures.h"
#include "engine/IncomingMidi.h"
#include "engine/ParameterFamilies.h"
#include "engine/TransportReader.h"
#include "modules/RawValueSource.h"
#include "processor/KeyInputSettings.h"
#include "processor/ParameterState.h"
#include "processor/PatternReplacer.h"
#include "processor/ProgramSwitcher.h"
#include "processor/RestartAcknowledger.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>

class Sequencer;
class qvMidiMessage;

class QuorvinAudioProcessor : public juce::AudioProcessor, public RawValueSource
{
public:
    // The pattern's values are the table's; a test lays out others to try families the table does not have.
    explicit QuorvinAudioProcessor(
        const std::vector<ParameterPlace>& places = ParameterFamilies::tablePlaces());
    ~QuorvinAudioProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }

    // The programs are the factory patterns: choosing one loads it as a preset file is loaded. The number of
    // the one chosen last is kept with the host's project, so a host that sets it again after a restore
    // changes nothing; the pattern itself travels whole in the state.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void*, int) override;

    // "new beat", "load beat" and Save As; every replacement of the pattern ends what sounds and tells the
    // window once.
    void run(PatternReplacer::Command command) { patterns->run(command); }
    juce::String getPresetName() const { return patterns->getName(); }
    void setPresetChooser(PresetChooser* chooser) { patterns->setChooser(chooser); }

    // The work behind "load beat" and Save As once a file is chosen; false if nothing changed.
    bool loadPresetFile(const juce::File& file) { return patterns->loadFile(file); }
    bool savePresetFile(const juce::File& file) { return patterns->saveFile(file); }

    // Free (false): the loop runs on its own clock from each start of the transport. Sync (true): it follows
    // the host's position. Kept with the host's project, not in preset files; a change marks the project
    // changed.
    void setFollowsHost(bool shouldFollowHost);
    bool getFollowsHost() const { return followsHost.load(); }

    // The MIDI channel (1 to 16) of every note the plug-in writes; incoming MIDI keeps its own. A setting,
    // not a parameter: kept with the host's project and in preset files; a change marks the project changed.
    void setOutputChannel(int channel);
    int getOutputChannel() const { return outputChannel.load(); }

    // How a MIDI keyboard plays the pattern: its channel, what its keys do, whether their velocity scales the
    // notes'. The keys taken for control are not passed on; every other incoming message is, unchanged, in
    // order and at its sample. Kept as the output channel is; a change marks the project changed.
    void setKeySettings(const KeySettings& settings);
    KeySettings getKeySettings() const { return keyInput.load(); }

    // While the keys play the pattern, a program change on the input channel chooses a factory pattern for
    // the loop's next start (at once while stopped); the window's replacements are immediate and drop a
    // waiting choice. The waiting pattern's name (empty for none), and the message thread's check that
    // finishes a switch (its timer makes it; true when one was finished).
    juce::String getWaitingPatternName() const { return programSwitcher->waitingName(); }
    bool finishPatternSwitch() { return programSwitcher->finishSwitch(); }

    // The step sounding as the last block ended, published by the audio thread for the window: its module
    // slot (-1 while nothing plays) and beat (from 1), and the loop's position in bars.
    struct Playhead
    {
        int moduleSlot = -1;
        int beat = 0;
        float loopBars = -1.0f;
    };
    Playhead getPlayhead() const { return {playingSlot.load(), playingBeat.load(), playingBars.load()}; }

    // The window's edits for undo and redo, kept by the instance so that closing the window loses none.
    EditHistory& getEditHistory() { return editHistory; }

    juce::AudioProcessorValueTreeState& getValueTreeState() { return valueTreeState; }
    // The host parameters' IDs, in the host's order.
    const std::list<std::string>& getParameterIds() const { return parameterIds; }
    // Every value of the pattern, host parameters and values kept only in the pattern alike.
    std::atomic<float>* rawValueOf(const std::string& id) override;

private:
    void patternReplaced(PatternReplacer::Source source);
    void programSwitched(int program);
    void endNotesAndRewind(std::list<qvMidiMessage>& messages);
    void readKeys(const juce::MidiBuffer& midi, const KeySettings& settings);
    void leaveOutTakenKeys(juce::MidiBuffer& midi);
    void writeMessages(std::list<qvMidiMessage>& messages, juce::MidiBuffer& midi);
    void publishPlayhead(int moduleSlot, int beat, double loopBars);
    bool readTransport(juce::AudioPlayHead& hostPlayHead, int numSamples, HostPosition& position);

    std::list<std::string> parameterIds;
    juce::AudioProcessorValueTreeState valueTreeState;
    HostGestures hostGestures{valueTreeState, parameterIds};
    EditHistory editHistory{hostGestures};
    std::deque<std::atomic<float>> patternOnlyValues;
    std::map<std::string, std::atomic<float>*> parameterValues;
    std::unique_ptr<ParameterState> parameterState;
    std::unique_ptr<Sequencer> sequencer;
    std::atomic<bool> followsHost{false};
    std::atomic<int> outputChannel{PatternReplacer::defaultChannel};
    KeyInputSettings keyInput;
    IncomingMidi incoming;
    juce::MidiBuffer passedOn; // the incoming MIDI less the keys taken, made without allocating
    std::atomic<bool> notesToEnd{false};
    std::atomic<int> playingSlot{-1};
    std::atomic<int> playingBeat{0};
    std::atomic<float> playingBars{-1.0f};
    std::unique_ptr<PatternReplacer> patterns;
    std::unique_ptr<RestartAcknowledger> restartAcknowledger;
    std::unique_ptr<ProgramSwitcher> programSwitcher;
    TransportReader transportReader;
    int currentProgram = 0;
    std::array<unsigned char, 3> midiBytes{};
    double sampleRate = 0.0;
    int samplesPerBlock = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvinAudioProcessor)
};
