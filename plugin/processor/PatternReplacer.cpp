/*
 * Turns a default tree, a preset file, a factory pattern or a host's state into a state tree and
 * hands it to replace(), where the store's tree, raw values, channel, keys and name change
 * together. Loading checks the XML first, so a refused one changes nothing. Saving goes the other
 * way, from current() to a file, and then through replace() to take the new name. A switch comes
 * in two halves: factoryPattern() prepares a tree without storing it, and takeSwitched() applies
 * it later.
 */
#include "processor/PatternReplacer.h"

#include "processor/FactoryPatterns.h"
#include "processor/NameTree.h"
#include "processor/PresetFile.h"

#include <cmath>

const juce::Identifier PatternReplacer::timelineProperty{"timeline"};
const juce::Identifier PatternReplacer::programProperty{"program"};

namespace
{
const juce::Identifier channelProperty{"channel"};
const juce::String untitledName{"<untitled>"};

void removeHostSettings(juce::ValueTree& state)
{
    state.removeProperty(PatternReplacer::timelineProperty, nullptr);
    state.removeProperty(PatternReplacer::programProperty, nullptr);
}
} // namespace

PatternReplacer::PatternReplacer(juce::AudioProcessorValueTreeState& parameterStore, ParameterState& state,
                                 std::atomic<int>& channel, KeyInputSettings& keys, Replaced onReplaced)
    : store(parameterStore), parameters(state), outputChannel(channel), keyInput(keys),
      replaced(std::move(onReplaced))
{
    store.state.addChild(NameTree::create(untitledName), 0, nullptr);
    // Copied after the name tree is in, and after the ParameterState passed in has added its
    // pattern-only entries: makeLegal() could fill an entry missing here with the value now
    // playing instead of its default.
    defaultState = store.copyState();
}

bool PatternReplacer::holdsPattern(const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml != nullptr && xml->getTagName() == ParameterState::stateType.toString();
}

// Clamped before rounding, so a huge number cannot overflow the conversion: 0 gives 1, 2.6 gives 3
// and 20 gives 16.
int PatternReplacer::legalChannel(double channel)
{
    // Not a number goes to the lowest channel, as a parameter's value would.
    return std::isnan(channel) ? 1 : static_cast<int>(std::lround(juce::jlimit(1.0, 16.0, channel)));
}

void PatternReplacer::run(Command command)
{
    const auto folder = PresetFile::folder();
    folder.createDirectory();
    FactoryPatterns::installMissing(folder);

    switch (command)
    {
    case Command::newBeat:
    {
        // Copied because drawing the seed writes into the tree, and the defaults must stay as they
        // were for the next new beat.
        auto fresh = defaultState.createCopy();
        parameters.drawAnew(fresh);
        replace(fresh, untitledName, Channel::kept, Source::window);
        break;
    }
    case Command::loadBeat:
        loadChosen(folder);
        break;
    case Command::saveAs:
        saveChosen(folder);
        break;
    }
}

bool PatternReplacer::loadFile(const juce::File& file)
{
    return loadPattern(PresetFile::read(file), file.getFileNameWithoutExtension(), Channel::fromFile);
}

bool PatternReplacer::loadFactoryPattern(int index)
{
    return loadPattern(FactoryPatterns::read(index), FactoryPatterns::name(index), Channel::kept);
}

juce::ValueTree PatternReplacer::factoryPattern(int index) const
{
    const auto xml = FactoryPatterns::read(index);
    if (!holdsPattern(xml))
        return {};

    auto state = juce::ValueTree::fromXml(*xml);
    state.addChild(NameTree::create(FactoryPatterns::name(index)), 0, nullptr);
    removeHostSettings(state);
    parameters.makeLegal(state);
    return state;
}

void PatternReplacer::takeSwitched(const juce::ValueTree& legalState, const juce::String& newName,
                                   const ParameterState::ValueBefore& valueBefore)
{
    replace(legalState.createCopy(), newName, Channel::kept, Source::switched, valueBefore);
}

bool PatternReplacer::loadPattern(const std::unique_ptr<juce::XmlElement>& xml, const juce::String& newName,
                                  Channel channel)
{
    if (!holdsPattern(xml))
        return false;

    auto state = juce::ValueTree::fromXml(*xml);
    state.addChild(NameTree::create(newName), 0, nullptr);
    replace(state, newName, channel, Source::window);
    return true;
}

void PatternReplacer::restore(const juce::ValueTree& hostState)
{
    replace(hostState.createCopy(), NameTree::firstNameIn(hostState), Channel::fromHostState, Source::host);
}

bool PatternReplacer::saveFile(const juce::File& file)
{
    const auto newName = file.getFileNameWithoutExtension();
    auto state = current();

    if (state.getChild(0).hasType(NameTree::type))
        state.removeChild(0, nullptr);

    state.addChild(NameTree::create(newName), 0, nullptr);

    // Written before anything changes, so a failed write leaves the pattern and its name as they were.
    const auto xml = state.createXml();

    if (xml == nullptr || !PresetFile::write(*xml, file))
        return false;

    // The tree came from current(), so its values normally match the raw ones and the name is what
    // changes.
    replace(state, newName, Channel::kept, Source::saveAs);
    return true;
}

juce::ValueTree PatternReplacer::current() const
{
    auto state = store.copyState();
    // The channel and the keys' settings live outside the store's tree, so they are added to the
    // copy here.
    state.setProperty(channelProperty, outputChannel.load(), nullptr);
    keyInput.writeInto(state);
    parameters.writeRawValuesInto(state);
    return state;
}

// Edits its tree in place, and passing a ValueTree by value still shares the data, so a caller
// that must keep its tree unchanged passes createCopy().
void PatternReplacer::replace(juce::ValueTree state, const juce::String& newName, Channel channel,
                              Source source, const ParameterState::ValueBefore& valueBefore)
{
    removeHostSettings(state);
    parameters.makeLegal(state);

    // A host's state from before the channel was kept plays on the channel notes always had; a preset file
    // without one (a factory file, a file from before) keeps the channel playing.
    const auto& stored = state[channelProperty];
    // A stored channel of 20 becomes 16, from a file or a host's state alike. Without one, a
    // host's state sets the default of 2 and a file changes nothing.
    if (channel != Channel::kept && !stored.isVoid())
        outputChannel.store(legalChannel(stored.toString().getDoubleValue()));
    else if (channel == Channel::fromHostState)
        outputChannel.store(defaultChannel);
    // Removed only after it was read, and before replaceAllButParameters() copies the root's
    // remaining properties into the store's tree.
    state.removeProperty(channelProperty, nullptr);
    // Has to come before removeFrom(), while the tree still carries the keys' settings.
    if (channel != Channel::kept)
        keyInput.readFrom(state, channel == Channel::fromHostState);
    KeyInputSettings::removeFrom(state);

    // Taken in place: replacing the store's tree would make it look up each of its parameters' entries in
    // the new tree again.
    ParameterState::replaceAllButParameters(store.state, state);
    parameters.store(state, valueBefore);
    // Set before the callback, so that a listener asking getName() gets the new name.
    name = newName;
    replaced(source);
}

void PatternReplacer::loadChosen(const juce::File& folder)
{
    if (presetChooser == nullptr)
        return;

    if (const auto file = presetChooser->chooseFileToLoad(folder); file != juce::File())
        loadFile(file);
}

void PatternReplacer::saveChosen(const juce::File& folder)
{
    if (presetChooser == nullptr)
        return;

    // The save runs inside the condition: an empty File counts as no choice and ends it there, so
    // a failure is reported only for a file that was chosen and not saved.
    if (const auto file = presetChooser->chooseFileToSave(folder); file != juce::File() && !saveFile(file))
        presetChooser->saveFailed(file);
}
