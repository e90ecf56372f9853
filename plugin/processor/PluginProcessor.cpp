#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/ParameterFamilies.h"
#include "engine/Sequencer.h"
#include "processor/FactoryPatterns.h"
#include "processor/HostParameters.h"
#include "processor/NameTree.h"
#include "processor/PatternXml.h"
#include "processor/PresetFile.h"

#include <cmath>

namespace
{
const juce::Identifier timelineProperty{"timeline"};
const juce::Identifier programProperty{"program"};
const juce::Identifier channelProperty{"channel"};
const juce::String followingTheHost{"sync"};
const juce::String freeRunning{"free"};
const juce::String untitledName{"<untitled>"};
const juce::String pluginName{"Quorvin"};

template <typename Value> std::optional<Value> optional(const juce::Optional<Value>& value)
{
    return value ? std::optional<Value>(*value) : std::nullopt;
}

// The timeline and the program chosen are the host's business alone: kept with its project, never in a
// preset file.
void removeHostSettings(juce::ValueTree& state)
{
    state.removeProperty(timelineProperty, nullptr);
    state.removeProperty(programProperty, nullptr);
}

bool holdsPattern(const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml != nullptr && xml->getTagName() == ParameterState::stateType.toString();
}

int legalChannel(double channel)
{
    // Not a number goes to the lowest channel, as a parameter's value would.
    return std::isnan(channel) ? 1 : static_cast<int>(std::lround(juce::jlimit(1.0, 16.0, channel)));
}
} // namespace

QuorvinAudioProcessor::QuorvinAudioProcessor()
    : AudioProcessor(BusesProperties()),
      valueTreeState(*this, nullptr, ParameterState::stateType, HostParameters::createLayout(parameterIds))
{
    for (const auto& id : parameterIds)
        parameterValues[id] = valueTreeState.getRawParameterValue(id);

    parameterState = std::make_unique<ParameterState>(parameterValues, &valueTreeState);
    sequencer = std::make_unique<Sequencer>(parameterValues);
    addNameTree();

    // The store's timer copies changed parameters into its tree several times a second, walking all of them
    // each time; every state taken brings the tree up to date anyway, so the timer is stopped and an idle
    // instance costs the message thread nothing. (The timer is a private base of the store.)
    ((juce::Timer&)valueTreeState).stopTimer();
}

QuorvinAudioProcessor::~QuorvinAudioProcessor() = default;

void QuorvinAudioProcessor::addNameTree()
{
    valueTreeState.state.addChild(NameTree::create(untitledName), 0, nullptr);
    defaultState = valueTreeState.copyState();
}

const juce::String QuorvinAudioProcessor::getName() const
{
    return pluginName;
}

int QuorvinAudioProcessor::getNumPrograms()
{
    return FactoryPatterns::count();
}

const juce::String QuorvinAudioProcessor::getProgramName(int index)
{
    return FactoryPatterns::name(index);
}

void QuorvinAudioProcessor::setCurrentProgram(int index)
{
    if (loadPattern(FactoryPatterns::read(index), FactoryPatterns::name(index)))
        currentProgram = index;
}

juce::AudioProcessorEditor* QuorvinAudioProcessor::createEditor()
{
    return new QuorvinAudioProcessorEditor(*this, valueTreeState);
}

void QuorvinAudioProcessor::prepareToPlay(double newSampleRate, int newSamplesPerBlock)
{
    sequencer->initialise(newSampleRate, newSamplesPerBlock);
    transportReader.prepare(newSampleRate);
    sampleRate = newSampleRate;
    samplesPerBlock = newSamplesPerBlock;
}

void QuorvinAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    MidiController::playPositionInformation position;
    std::list<qvMidiMessage> messages;

    sequencer->setFollowsHost(followsHost.load());

    if (readTransport(*hostPlayHead, buffer.getNumSamples(), position))
    {
        sequencer->generateMidi(messages, position, buffer.getNumSamples());
        const auto playing = sequencer->findPlayingStep();
        publishPlayhead(playing.moduleSlot, playing.beat, playing.loopBars);
    }
    else
    {
        endNotesAndRewind(messages);
        publishPlayhead(-1, 0, -1.0);
    }

    writeMessages(messages, midi);
}

bool QuorvinAudioProcessor::readTransport(juce::AudioPlayHead& hostPlayHead, int numSamples,
                                          MidiController::playPositionInformation& position)
{
    const auto hostPosition = hostPlayHead.getPosition();

    if (!hostPosition)
        return transportReader.read(nullptr, numSamples, position);

    TransportReader::Report report;
    report.playing = hostPosition->getIsPlaying();
    report.bpm = optional(hostPosition->getBpm());
    report.timeInSamples = optional(hostPosition->getTimeInSamples());
    report.ppqPosition = optional(hostPosition->getPpqPosition());
    report.ppqPositionOfLastBarStart = optional(hostPosition->getPpqPositionOfLastBarStart());

    if (const auto metre = hostPosition->getTimeSignature())
    {
        report.timeSigNumerator = metre->numerator;
        report.timeSigDenominator = metre->denominator;
    }

    return transportReader.read(&report, numSamples, position);
}

void QuorvinAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Bypassed, incoming MIDI passes through and nothing of ours may keep sounding.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    std::list<qvMidiMessage> messages;
    endNotesAndRewind(messages);
    publishPlayhead(-1, 0, -1.0);
    writeMessages(messages, midi);
}

void QuorvinAudioProcessor::publishPlayhead(int moduleSlot, int beat, double loopBars)
{
    playingSlot.store(moduleSlot);
    playingBeat.store(beat);
    playingBars.store(static_cast<float>(loopBars));
}

void QuorvinAudioProcessor::endNotesAndRewind(std::list<qvMidiMessage>& messages)
{
    sequencer->releaseNotes(messages);
    sequencer->initialise(sampleRate, samplesPerBlock);
}

void QuorvinAudioProcessor::writeMessages(std::list<qvMidiMessage>& messages, juce::MidiBuffer& midi)
{
    const auto channel = outputChannel.load();

    for (const auto& message : messages)
    {
        message.setByteMessage(midiBytes.data(), static_cast<int>(midiBytes.size()));
        juce::MidiMessage event{midiBytes[0], midiBytes[1], midiBytes[2], 0.0};
        event.setChannel(channel);
        midi.addEvent(event, static_cast<int>(message.getTimeStamp()));
    }

    sequencer->recycle(messages);
}

void QuorvinAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    auto state = currentState();
    state.setProperty(timelineProperty, followsHost.load() ? followingTheHost : freeRunning, nullptr);
    state.setProperty(programProperty, currentProgram, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destination);
}

void QuorvinAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = PatternXml::fromBinary(data, sizeInBytes);

    if (!holdsPattern(xml))
        return;

    // A state saved before the mode existed has no timeline and plays free.
    auto state = juce::ValueTree::fromXml(*xml);
    followsHost.store(state[timelineProperty].toString() == followingTheHost);
    currentProgram = juce::jlimit(0, getNumPrograms() - 1, static_cast<int>(state[programProperty]));
    presetName = NameTree::firstNameIn(state);
    adoptOutputChannel(state);
    adoptState(state);
    parameterValues[ParameterIds::loadSaveState]->store(1.0f);
}

void QuorvinAudioProcessor::setFollowsHost(bool shouldFollowHost)
{
    if (followsHost.exchange(shouldFollowHost) != shouldFollowHost)
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

void QuorvinAudioProcessor::setOutputChannel(int channel)
{
    const auto legal = legalChannel(channel);

    if (outputChannel.exchange(legal) != legal)
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

// A state or preset from before the channel was kept plays on the channel notes always had.
void QuorvinAudioProcessor::adoptOutputChannel(const juce::ValueTree& state)
{
    const auto& channel = state[channelProperty];
    outputChannel.store(channel.isVoid() ? defaultOutputChannel
                                         : legalChannel(channel.toString().getDoubleValue()));
}

void QuorvinAudioProcessor::loadOrSaveState(std::string command)
{
    const auto folder = PresetFile::folder();
    folder.createDirectory();
    FactoryPatterns::installMissing(folder);

    if (command == "new")
        newPattern();
    else if (command == "load")
        loadChosenPreset(folder);
    else if (command == "save")
        saveChosenPreset(folder);
}

bool QuorvinAudioProcessor::loadPresetFile(const juce::File& file)
{
    return loadPattern(PresetFile::read(file), file.getFileNameWithoutExtension());
}

bool QuorvinAudioProcessor::loadPattern(const std::unique_ptr<juce::XmlElement>& xml,
                                        const juce::String& name)
{
    if (!holdsPattern(xml))
        return false;

    auto state = juce::ValueTree::fromXml(*xml);
    presetName = name;
    state.addChild(NameTree::create(presetName), 0, nullptr);
    adoptOutputChannel(state);
    adoptState(state);
    sendReplaceSignal();
    return true;
}

bool QuorvinAudioProcessor::savePresetFile(const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();

    auto state = currentState();

    if (state.getChild(0).hasType(NameTree::type))
        state.removeChild(0, nullptr);

    state.addChild(NameTree::create(name), 0, nullptr);

    // Written before anything changes, so a failed write leaves the pattern and its name as they were.
    const auto xml = state.createXml();

    if (xml == nullptr || !PresetFile::write(*xml, file))
        return false;

    presetName = name;
    ParameterState::replaceAllButParameters(valueTreeState.state, state);
    sendReplaceSignal();
    return true;
}

void QuorvinAudioProcessor::newPattern()
{
    presetName = untitledName;
    adoptState(defaultState.createCopy());
    sendReplaceSignal();
}

void QuorvinAudioProcessor::loadChosenPreset(const juce::File& folder)
{
    if (presetChooser == nullptr)
        return;

    if (const auto file = presetChooser->chooseFileToLoad(folder); file != juce::File())
        loadPresetFile(file);
}

void QuorvinAudioProcessor::saveChosenPreset(const juce::File& folder)
{
    if (presetChooser == nullptr)
        return;

    if (const auto file = presetChooser->chooseFileToSave(folder);
        file != juce::File() && !savePresetFile(file))
        presetChooser->saveFailed(file);
}

// A copy of the store's tree with every value brought up to date from the raw values, which controls store
// without telling the store. The store's own tree is left to the store: while no window is open, some hosts
// run a plug-in's timers on a thread of their own, from which the store flushes its tree under its lock.
// The output channel travels with the pattern.
juce::ValueTree QuorvinAudioProcessor::currentState()
{
    auto state = valueTreeState.copyState();
    removeHostSettings(state);
    state.setProperty(channelProperty, outputChannel.load(), nullptr);
    parameterState->writeRawValuesInto(state);
    return state;
}

void QuorvinAudioProcessor::adoptState(juce::ValueTree state)
{
    removeHostSettings(state);
    parameterState->makeLegal(state);

    // Taken in place: replacing the store's tree would make it look up each of its parameters' entries in
    // the new tree again.
    ParameterState::replaceAllButParameters(valueTreeState.state, state);
    parameterState->store(state);
}

void QuorvinAudioProcessor::sendReplaceSignal()
{
    parameterValues[ParameterIds::loadSaveState]->store(1.0f);

    if (auto* parameter = valueTreeState.getParameter(ParameterIds::loadSaveState))
        parameter->setValueNotifyingHost(1.0f);

    if (auto* editor = getActiveEditor())
        editor->repaint();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvinAudioProcessor();
}
