#include "processor/PluginProcessor.h"

#include "engine/BarBeatSource.h"

#include "editor/PluginEditor.h"
#include "engine/ParameterFamilies.h"
#include "engine/Sequencer.h"
#include "processor/FactoryPatterns.h"
#include "processor/HostParameters.h"
#include "processor/PatternXml.h"

namespace
{
const juce::String followingTheHost{"sync"};
const juce::String freeRunning{"free"};
const juce::String pluginName{"Quorvin"};

// An empty value stays empty instead of becoming 0, so the transport reader can tell "not
// reported" from a real zero.
template <typename Value> std::optional<Value> optional(const juce::Optional<Value>& value)
{
    return value ? std::optional<Value>(*value) : std::nullopt;
}
} // namespace

QuorvinAudioProcessor::QuorvinAudioProcessor(const std::vector<ParameterPlace>& places)
    : AudioProcessor(BusesProperties()), valueTreeState(*this, nullptr, ParameterState::stateType,
                                                        HostParameters::createLayout(parameterIds, places))
{
    for (const auto& id : parameterIds)
        parameterValues[id] = valueTreeState.getRawParameterValue(id);

    // A value kept only in the pattern has no host parameter to hold it: its raw value is the processor's.
    for (const auto& place : places)
        if (place.family->kind == ParameterFamily::Kind::pattern)
            parameterValues[place.id] =
                &patternOnlyValues.emplace_back(place.family->defaultFor(place.moduleSlot));

    parameterState = std::make_unique<ParameterState>(places, parameterValues, &valueTreeState);
    sequencer = std::make_unique<Sequencer>(parameterValues);
    patterns = std::make_unique<PatternReplacer>(valueTreeState, *parameterState, outputChannel, keyInput,
                                                 [this](PatternReplacer::Source source)
                                                 { patternReplaced(source); });

    // The store's timer copies changed parameters into its tree several times a second, walking all of them
    // each time; every state taken brings the tree up to date anyway, so the timer is stopped. (The timer is
    // a private base of the store.) What an idle instance still costs the message thread is the restart's
    // acknowledgement, four looks a second.
    ((juce::Timer&)valueTreeState).stopTimer();

    restartAcknowledger = std::make_unique<RestartAcknowledger>(
        *valueTreeState.getParameter(ParameterIds::resetLoop), *parameterValues[ParameterIds::resetLoop]);
    programSwitcher =
        std::make_unique<ProgramSwitcher>(*patterns, *parameterState, sequencer->getPatternSwitch(),
                                          [this](int program) { programSwitched(program); });
}

QuorvinAudioProcessor::~QuorvinAudioProcessor() = default;

std::atomic<float>* QuorvinAudioProcessor::rawValueOf(const std::string& id)
{
    const auto found = parameterValues.find(id);
    return found != parameterValues.end() ? found->second : nullptr;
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

// A number that names no factory pattern leaves both the pattern and the current program as they
// were.
void QuorvinAudioProcessor::setCurrentProgram(int index)
{
    if (patterns->loadFactoryPattern(index))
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
    // Room for every message the incoming MIDI can hand to the keys, at the largest size MIDI 1.0 gives.
    passedOn.ensureSize(IncomingMidi::capacity * (sizeof(juce::int32) + sizeof(juce::uint16) + 3));
}

void QuorvinAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    // The keys are read in every block, played or not, so that none is missed.
    readKeys(midi, keyInput.load());
    leaveOutTakenKeys(midi);

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    HostPosition position;
    std::list<qvMidiMessage> messages;

    sequencer->setFollowsHost(followsHost.load());
    sequencer->setOutputChannel(outputChannel.load());

    // A pattern replaced since the last block ends what the old one left sounding.
    const auto replaced = notesToEnd.exchange(false);

    if (readTransport(*hostPlayHead, buffer.getNumSamples(), position))
    {
        if (replaced)
            sequencer->releaseNotes(messages);
        sequencer->generateMidi(messages, position, buffer.getNumSamples());
        const auto playing = sequencer->findPlayingStep();
        publishPlayhead(playing.moduleSlot, playing.beat, playing.loopBars);
    }
    else
    {
        endNotesAndRewind(messages);
        sequencer->switchPatternNow();
        publishPlayhead(-1, 0, -1.0);
    }

    writeMessages(messages, midi);
}

bool QuorvinAudioProcessor::readTransport(juce::AudioPlayHead& hostPlayHead, int numSamples,
                                          HostPosition& position)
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

    // The LV2 client hands on the host's bars and beats as written; what they mean is read here.
    if (const auto* barBeatSource = dynamic_cast<const BarBeatSource*>(&hostPlayHead))
        report.barBeat = barBeatSource->barBeatPosition();

    return transportReader.read(&report, numSamples, position);
}

void QuorvinAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Bypassed, incoming MIDI passes through and nothing of ours may keep sounding.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    // The keys are read as if off and everything passes on: a key pressed meanwhile passes on as its note-off
    // will later, and a key held from before is let go.
    auto settings = keyInput.load();
    settings.mode = KeySettings::Mode::off;
    readKeys(midi, settings);

    std::list<qvMidiMessage> messages;
    endNotesAndRewind(messages);
    publishPlayhead(-1, 0, -1.0);
    writeMessages(messages, midi);
}

// The incoming messages reach the engine as plain values.
void QuorvinAudioProcessor::readKeys(const juce::MidiBuffer& midi, const KeySettings& settings)
{
    incoming.clear();
    for (const auto metadata : midi)
        if (!incoming.add(metadata.samplePosition, metadata.data, metadata.numBytes))
            break;

    sequencer->setKeySettings(settings);
    sequencer->readKeys(incoming);
}

// The keys taken for control are left out; the rest keep their order and samples, a message past what the
// engine holds too. Rewritten in place: the buffer already has room for what it held.
void QuorvinAudioProcessor::leaveOutTakenKeys(juce::MidiBuffer& midi)
{
    bool anyTaken = false;
    for (std::size_t i = 0; i < incoming.size(); ++i)
        anyTaken = anyTaken || incoming[i].takenByKeys;
    if (!anyTaken)
        return;

    passedOn.clear();
    std::size_t index = 0;
    for (const auto metadata : midi)
        if (index >= incoming.size() || !incoming[index++].takenByKeys)
            passedOn.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
    midi.clear();
    midi.addEvents(passedOn, 0, -1, 0);
}

// While nothing plays, callers pass slot -1, beat 0 and bars -1, the same values a fresh Playhead
// starts with.
void QuorvinAudioProcessor::publishPlayhead(int moduleSlot, int beat, double loopBars)
{
    playingSlot.store(moduleSlot);
    playingBeat.store(beat);
    playingBars.store(static_cast<float>(loopBars));
}

void QuorvinAudioProcessor::endNotesAndRewind(std::list<qvMidiMessage>& messages)
{
    // Notes are released first, while the sequencer still has the state they were started in;
    // initialise() then sets it up again as prepareToPlay() did.
    sequencer->releaseNotes(messages);
    sequencer->initialise(sampleRate, samplesPerBlock);
}

// Each message carries the channel its note began on.
void QuorvinAudioProcessor::writeMessages(std::list<qvMidiMessage>& messages, juce::MidiBuffer& midi)
{
    for (const auto& message : messages)
    {
        message.setByteMessage(midiBytes.data(), static_cast<int>(midiBytes.size()));
        midi.addEvent(midiBytes.data(), static_cast<int>(midiBytes.size()),
                      static_cast<int>(message.getTimeStamp()));
    }

    sequencer->recycle(messages);
}

void QuorvinAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    auto state = patterns->current();
    // current() returns a copy, so the host settings added here reach the host's state without
    // entering the store's tree.
    state.setProperty(PatternReplacer::timelineProperty, followsHost.load() ? followingTheHost : freeRunning,
                      nullptr);
    state.setProperty(PatternReplacer::programProperty, currentProgram, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destination);
}

void QuorvinAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = PatternXml::fromBinary(data, sizeInBytes);

    // Checked before anything is stored, so unusable data leaves the mode, the program and the
    // pattern unchanged.
    if (!PatternReplacer::holdsPattern(xml))
        return;

    // A state saved before the mode existed has no timeline and plays free.
    const auto state = juce::ValueTree::fromXml(*xml);
    followsHost.store(state[PatternReplacer::timelineProperty].toString() == followingTheHost);
    // Only the number is restored; no factory pattern is loaded. A missing property reads as 0,
    // and with 10 programs a stored 12 becomes 9. The limit needs at least one program to exist.
    currentProgram =
        juce::jlimit(0, getNumPrograms() - 1, static_cast<int>(state[PatternReplacer::programProperty]));
    patterns->restore(state);
}

void QuorvinAudioProcessor::setFollowsHost(bool shouldFollowHost)
{
    // exchange() returns the old value, so setting the same mode again does not mark the project
    // changed. A restore stores the mode directly and sends no notice.
    if (followsHost.exchange(shouldFollowHost) != shouldFollowHost)
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

void QuorvinAudioProcessor::setOutputChannel(int channel)
{
    // Made legal before the comparison: asking for 20 while on 16 counts as no change.
    const auto legal = PatternReplacer::legalChannel(channel);

    if (outputChannel.exchange(legal) != legal)
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
}

// A program change switched the pattern: the host hears of the program number too.
void QuorvinAudioProcessor::programSwitched(int program)
{
    currentProgram = program;
    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withProgramChanged(true));
}

void QuorvinAudioProcessor::setKeySettings(const KeySettings& settings)
{
    if (keyInput.store(settings))
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    programSwitcher->keysPlay(settings.mode != KeySettings::Mode::off);
}

// What a replacement resets: the notes sounding end with the next block (unless the audio thread switched
// to the pattern at the loop's start, its notes playing on), a pattern chosen by program change and waiting
// is dropped, and the window (when one is open) takes the new pattern in; the host hears of it unless it
// restored the pattern itself.
void QuorvinAudioProcessor::patternReplaced(PatternReplacer::Source source)
{
    if (source == PatternReplacer::Source::window || source == PatternReplacer::Source::host)
    {
        notesToEnd.store(true);
        sequencer->getPatternSwitch().cancel();
    }
    // The host's state or a preset file may have set the keys' mode.
    if (programSwitcher != nullptr)
        programSwitcher->keysPlay(keyInput.load().mode != KeySettings::Mode::off);

    parameterValues[ParameterIds::loadSaveState]->store(1.0f);

    if (source != PatternReplacer::Source::host)
        if (auto* parameter = valueTreeState.getParameter(ParameterIds::loadSaveState))
            parameter->setValueNotifyingHost(1.0f);

    if (juce::MessageManager::existsAndIsCurrentThread())
        if (auto* editor = dynamic_cast<QuorvinAudioProcessorEditor*>(getActiveEditor()))
            editor->takeReplacedPattern();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new instance.
    return new QuorvinAudioProcessor();
}
