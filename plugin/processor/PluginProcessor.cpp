#include "PluginProcessor.h"

#include "ParameterFamilies.h"

namespace
{
const juce::Identifier stateType{"state"};
const juce::Identifier nameTreeType{"nameTree"};
const juce::String untitledName{"<untitled>"};
const juce::String pluginName{"Quorvin"};

// Steinberg's validator refuses an unnamed program, and the VST3 client publishes a program list for one.
const juce::String programName{"Default"};

juce::NormalisableRange<float> rangeOf(const ParameterFamily& family)
{
    if (family.interval > 0.0f)
        return {family.minimum, family.maximum, family.interval};
    return {family.minimum, family.maximum};
}
} // namespace

QuorvinAudioProcessor::QuorvinAudioProcessor()
    : AudioProcessor(BusesProperties()),
      valueTreeState(*this, &undoManager, stateType, createParameterLayout())
{
    for (const auto& id : parameterIds)
        parameterValues[id] = valueTreeState.getRawParameterValue(id);

    sequencer = std::make_unique<Sequencer>(parameterValues);
    addNameTree();
}

QuorvinAudioProcessor::~QuorvinAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout QuorvinAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot)
        {
            const auto attributes = juce::AudioProcessorValueTreeStateParameterAttributes()
                                        .withLabel(family.name)
                                        .withMeta(false)
                                        .withAutomatable(family.automatable)
                                        .withDiscrete(family.discrete)
                                        .withCategory(juce::AudioProcessorParameter::genericParameter)
                                        .withBoolean(family.boolean);

            layout.add(std::make_unique<juce::AudioProcessorValueTreeState::Parameter>(
                juce::ParameterID{id, 1}, family.name, rangeOf(family), family.defaultFor(moduleSlot), attributes));
            parameterIds.push_back(id);
        });

    return layout;
}

void QuorvinAudioProcessor::addNameTree()
{
    auto state = valueTreeState.copyState();
    juce::ValueTree nameTree{nameTreeType};
    nameTree.setProperty(juce::Identifier{untitledName}, 0, nullptr);
    state.addChild(nameTree, 0, nullptr);
    valueTreeState.replaceState(state);
    defaultState = valueTreeState.copyState().createCopy();
}

const juce::String QuorvinAudioProcessor::getName() const
{
    return pluginName;
}

const juce::String QuorvinAudioProcessor::getProgramName(int)
{
    return programName;
}

void QuorvinAudioProcessor::prepareToPlay(double newSampleRate, int newSamplesPerBlock)
{
    sequencer->initialise(newSampleRate, newSamplesPerBlock);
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

    positionInfo.resetToDefault();

    if (const auto hostPosition = hostPlayHead->getPosition())
    {
        positionInfo.isPlaying = hostPosition->getIsPlaying();
        positionInfo.bpm = hostPosition->getBpm().orFallback(positionInfo.bpm);
        positionInfo.ppqPosition = hostPosition->getPpqPosition().orFallback(0.0);
        positionInfo.ppqPositionOfLastBarStart = hostPosition->getPpqPositionOfLastBarStart().orFallback(0.0);
    }

    if (positionInfo.isPlaying)
    {
        position.bpm = positionInfo.bpm;
        position.ppqPosition = positionInfo.ppqPosition;
        position.ppqPositionOfLastBarStart = positionInfo.ppqPositionOfLastBarStart;
        sequencer->generateMidi(messages, position, buffer.getNumSamples());
    }
    else
    {
        endNotesAndRewind(messages);
    }

    writeMessages(messages, midi);
}

void QuorvinAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Bypassed, incoming MIDI passes through and nothing of ours may keep sounding.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    std::list<qvMidiMessage> messages;
    endNotesAndRewind(messages);
    writeMessages(messages, midi);
}

void QuorvinAudioProcessor::endNotesAndRewind(std::list<qvMidiMessage>& messages)
{
    sequencer->releaseNotes(messages);
    sequencer->initialise(sampleRate, samplesPerBlock);
}

void QuorvinAudioProcessor::writeMessages(std::list<qvMidiMessage>& messages, juce::MidiBuffer& midi)
{
    for (const auto& message : messages)
    {
        message.setByteMessage(midiBytes.data(), static_cast<int>(midiBytes.size()));
        const juce::MidiMessage event{midiBytes[0], midiBytes[1], midiBytes[2], 0.0};
        midi.addEvent(event, static_cast<int>(message.getTimeStamp()));
    }

    sequencer->recycle(messages);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorvinAudioProcessor();
}
