#include "PluginProcessor.h"

#include "NameTree.h"
#include "ParameterFamilies.h"
#include "PatternXml.h"
#include "PluginEditor.h"
#include "PresetFile.h"

#include <cmath>
#include <set>
#include <vector>

namespace
{
const juce::Identifier stateType{"state"};
const juce::Identifier parameterType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::String untitledName{"<untitled>"};
const juce::String newPatternName{"< untitled >"};
const juce::String pluginName{"Quorvin"};

// Steinberg's validator refuses an unnamed program, and the VST3 client publishes a program list for one.
const juce::String programName{"Default"};

juce::NormalisableRange<float> rangeOf(const ParameterFamily& family)
{
    if (family.interval > 0.0f)
        return {family.minimum, family.maximum, family.interval};
    return {family.minimum, family.maximum};
}

bool holdsPattern(const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml != nullptr && xml->getTagName() == stateType.toString();
}

// Clamped to the range (a value that is not a number goes to the minimum), whole steps rounded.
float legalValue(const juce::NormalisableRange<float>& range, double value)
{
    if (!(value >= range.start))
        return range.start;
    if (value > range.end)
        return range.end;
    if (range.interval >= 1.0f)
        value = range.start + range.interval * std::round((value - range.start) / range.interval);
    return static_cast<float>(value);
}

// Calls visit(entry, rawValue) for each "PARAM" entry of a state tree that names one of our parameters.
template <typename Visitor>
void forEachParameterEntry(const juce::ValueTree& state,
                           const std::map<std::string, std::atomic<float>*>& rawValues, Visitor&& visit)
{
    for (auto entry : state)
    {
        if (!entry.hasType(parameterType))
            continue;

        const auto found = rawValues.find(entry[idProperty].toString().toStdString());

        if (found != rawValues.end())
            visit(entry, *found->second);
    }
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
                juce::ParameterID{id, 1}, family.name, rangeOf(family), family.defaultFor(moduleSlot),
                attributes));
            parameterIds.push_back(id);
        });

    return layout;
}

void QuorvinAudioProcessor::addNameTree()
{
    auto state = valueTreeState.copyState();
    state.addChild(NameTree::create(untitledName), 0, nullptr);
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

juce::AudioProcessorEditor* QuorvinAudioProcessor::createEditor()
{
    return new QuorvinAudioProcessorEditor(*this, valueTreeState);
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

        if (const auto metre = hostPosition->getTimeSignature())
        {
            positionInfo.timeSigNumerator = metre->numerator;
            positionInfo.timeSigDenominator = metre->denominator;
        }
    }

    if (positionInfo.isPlaying)
    {
        position.bpm = positionInfo.bpm;
        position.ppqPosition = positionInfo.ppqPosition;
        position.ppqPositionOfLastBarStart = positionInfo.ppqPositionOfLastBarStart;
        position.timeSigNumerator = positionInfo.timeSigNumerator;
        position.timeSigDenominator = positionInfo.timeSigDenominator;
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

void QuorvinAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    if (const auto xml = currentState().createXml())
        copyXmlToBinary(*xml, destination);
}

void QuorvinAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = PatternXml::fromBinary(data, sizeInBytes);

    if (!holdsPattern(xml))
        return;

    auto state = juce::ValueTree::fromXml(*xml);
    presetName = NameTree::firstNameIn(state);
    adoptState(state);
    parameterValues[ParameterIds::loadSaveState]->store(1.0f);
}

void QuorvinAudioProcessor::loadOrSaveState(std::string command)
{
    const auto folder = PresetFile::folder();
    folder.createDirectory();

    if (command == "new")
        newPattern();
    else if (command == "load")
        chooseAndLoadPreset(folder);
    else if (command == "save")
        chooseAndSavePreset(folder);
}

bool QuorvinAudioProcessor::loadPresetFile(const juce::File& file)
{
    const auto xml = PresetFile::read(file);

    if (!holdsPattern(xml))
        return false;

    auto state = juce::ValueTree::fromXml(*xml);
    presetName = file.getFileNameWithoutExtension();
    state.addChild(NameTree::create(presetName), 0, nullptr);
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
    valueTreeState.replaceState(state);
    sendReplaceSignal();
    return true;
}

void QuorvinAudioProcessor::newPattern()
{
    presetName = newPatternName;
    adoptState(defaultState.createCopy());
    sendReplaceSignal();
}

void QuorvinAudioProcessor::chooseAndLoadPreset(const juce::File& folder)
{
    juce::FileChooser chooser{"load from file", folder, PresetFile::wildcard, true, false, nullptr};

    if (chooser.browseForFileToOpen())
        loadPresetFile(chooser.getResult());
}

void QuorvinAudioProcessor::chooseAndSavePreset(const juce::File& folder)
{
    juce::FileChooser chooser{"save to file", folder, PresetFile::wildcard, true, false, nullptr};

    if (!chooser.browseForFileToSave(true))
        return;

    const auto chosen = chooser.getResult();
    const auto target = PresetFile::withExtension(chosen);

    // The dialog has only warned about the name as typed, without the extension.
    if (target != chosen && target.exists() &&
        !juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "save to file",
                                            target.getFileName() + " already exists. Replace it?", "Replace",
                                            "Cancel", nullptr, nullptr))
        return;

    if (!savePresetFile(target))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "save to file",
                                               "Could not write " + target.getFullPathName());
}

// A copy of the store's tree with every value brought up to date from the raw values, which controls store
// without telling the store. The store's own tree is left to the store: while no window is open, some hosts
// run a plug-in's timers on a thread of their own, from which the store flushes its tree under its lock.
juce::ValueTree QuorvinAudioProcessor::currentState()
{
    auto state = valueTreeState.copyState();
    forEachParameterEntry(state, parameterValues,
                          [](juce::ValueTree& entry, const std::atomic<float>& rawValue)
                          { entry.setProperty(valueProperty, static_cast<double>(rawValue.load()), nullptr); });
    return state;
}

// Leaves one entry per parameter, holding a value the parameter can hold: entries for unknown parameters go,
// as do all but the last entry for a parameter (the last is the one the store would keep); values are
// clamped, an entry without a value takes the default, and a parameter the tree leaves out keeps its current
// value (the store itself would put it back to its default).
void QuorvinAudioProcessor::makeEntriesLegal(juce::ValueTree& state)
{
    std::set<juce::String> seen;

    for (int i = state.getNumChildren() - 1; i >= 0; --i)
    {
        auto child = state.getChild(i);

        if (!child.hasType(parameterType))
            continue;

        const auto id = child[idProperty].toString();
        const auto* parameter = valueTreeState.getParameter(id);

        if (parameter == nullptr || !seen.insert(id).second)
        {
            state.removeChild(i, nullptr);
            continue;
        }

        const auto& range = parameter->getNormalisableRange();
        const auto defaultValue = static_cast<double>(range.convertFrom0to1(parameter->getDefaultValue()));
        child.setProperty(valueProperty, legalValue(range, child.getProperty(valueProperty, defaultValue)),
                          nullptr);
    }

    for (const auto& id : parameterIds)
    {
        if (seen.count(juce::String(id)) > 0)
            continue;

        juce::ValueTree entry{parameterType};
        entry.setProperty(idProperty, juce::String(id), nullptr);
        entry.setProperty(valueProperty, static_cast<double>(parameterValues[id]->load()), nullptr);
        state.appendChild(entry, nullptr);
    }
}

void QuorvinAudioProcessor::adoptState(juce::ValueTree state)
{
    makeEntriesLegal(state);

    // The store passes values through its normalised range, which can move them by a rounding step; the raw
    // values take them exactly as given, so a pattern reads back as it was saved.
    std::vector<std::pair<std::atomic<float>*, float>> exactValues;
    forEachParameterEntry(state, parameterValues,
                          [&](const juce::ValueTree& entry, std::atomic<float>& rawValue)
                          { exactValues.emplace_back(&rawValue, static_cast<float>(entry[valueProperty])); });

    valueTreeState.replaceState(state);

    for (const auto& [rawValue, value] : exactValues)
        rawValue->store(value);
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
