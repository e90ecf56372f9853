#pragma once

#include "processor/KeyInputSettings.h"
#include "processor/ParameterState.h"
#include "processor/PresetChooser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

// The pattern as a whole. Every way it is replaced ("new beat", "load beat", a factory program, a host
// restore) or written out under a new name (Save As) passes through replace(), which takes it into the
// parameter store and tells the processor once; the host's state and preset files are made here too.
class PatternReplacer
{
public:
    // The window's file commands.
    enum class Command
    {
        newBeat,
        loadBeat,
        saveAs
    };

    // What replaced the pattern: the window (or a program the host chose), the host's own restore (no edit
    // the host needs to hear of), Save As (the same pattern under a new name), or a program change the
    // audio thread already switched to at the loop's start (its notes play on).
    enum class Source
    {
        window,
        host,
        saveAs,
        switched
    };

    using Replaced = std::function<void(Source)>;

    // The host's own settings in its state: how the loop meets its timeline, and the program chosen last.
    // Kept with the host's project, never in a pattern or a preset file.
    static const juce::Identifier timelineProperty;
    static const juce::Identifier programProperty;

    // The output channel and the keys' settings travel with the pattern in preset files and the host's state.
    PatternReplacer(juce::AudioProcessorValueTreeState& store, ParameterState& parameters,
                    std::atomic<int>& outputChannel, KeyInputSettings& keyInput, Replaced replaced);

    // Any command first makes sure the preset folder exists and holds the factory patterns; "load beat" and
    // Save As choose their file through the chooser, if there is one.
    void run(Command command);
    void setChooser(PresetChooser* chooser) { presetChooser = chooser; }

    // False if nothing changed: the file is no pattern, or could not be written.
    bool loadFile(const juce::File& file);
    bool saveFile(const juce::File& file);

    // A factory pattern by number, loaded as its file is; the output channel and the keys' settings stay as
    // they are, since a factory pattern carries none. False for a number that names none.
    bool loadFactoryPattern(int index);

    // The pattern of a host's state (its own settings are the processor's to read).
    void restore(const juce::ValueTree& hostState);

    // A factory pattern's tree as loadFactoryPattern() would store it (made legal, a seed drawn if it has
    // none), for a switch prepared ahead.
    juce::ValueTree factoryPattern(int index) const;
    // Finishes a switch to such a tree that the raw values already hold: the host hears of each value that
    // changed from what it held before, the name is taken, the window told; the channel and keys stay.
    void takeSwitched(const juce::ValueTree& legalState, const juce::String& newName,
                      const ParameterState::ValueBefore& valueBefore);

    // A copy of the pattern with every value brought up to date: for a preset file or the host's state.
    juce::ValueTree current() const;

    juce::String getName() const { return name; }

    // The channel notes leave on where nothing chose another (a state or file from before the choice).
    static constexpr int defaultChannel = 2;
    static int legalChannel(double channel);

    // The XML of a pattern, as a preset file or a host's state holds one.
    static bool holdsPattern(const std::unique_ptr<juce::XmlElement>& xml);

private:
    // Where the output channel and the keys' settings come from: a host's state sets them (one from before
    // the choice plays on the defaults), a preset file sets those it names, a factory pattern never does.
    enum class Channel
    {
        fromHostState,
        fromFile,
        kept
    };

    bool loadPattern(const std::unique_ptr<juce::XmlElement>& xml, const juce::String& newName,
                     Channel channel);
    void replace(juce::ValueTree state, const juce::String& newName, Channel channel, Source source,
                 const ParameterState::ValueBefore& valueBefore = {});
    void loadChosen(const juce::File& folder);
    void saveChosen(const juce::File& folder);

    juce::AudioProcessorValueTreeState& store;
    ParameterState& parameters;
    std::atomic<int>& outputChannel;
    KeyInputSettings& keyInput;
    Replaced replaced;
    PresetChooser* presetChooser = nullptr;
    juce::ValueTree defaultState;
    juce::String name;
};
