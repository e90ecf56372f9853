// quorvin-patterns: writes the factory patterns, each through the plug-in's own save, into a folder; given
// names, only those:
//     build/tools/quorvin-patterns presets ["Turnaround Fill 2 Bars" ...]
// A pattern is a chain of modules played in turn; each module lays `steps` steps over `bars` bars and plays
// the first `selected` of them.

#include "engine/ParameterIds.h"
#include "engine/ProjectSettings.h"
#include "engine/StepDecision.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetFile.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace Ids = ParameterIds;
using StepDecision::Condition;

struct Module
{
    float bars;
    float steps;
    float selected;
    // One character per selected step: 'X' an accent, 'x' a softer note, 'g' a ghost note, 'S' / 's' the
    // same as 'X' / 'x' held until the next note, '.' a rest.
    std::string hits;
    // Each step's distance from the base note in semitones (missing entries play the base note).
    std::vector<int> offsets;
    // Each step's chance in percent and its condition's code (missing entries: 100, always, which is 0).
    std::vector<int> chances{};
    std::vector<int> conditions{};
};

struct Pattern
{
    const char* name;
    std::vector<Module> modules;
    std::vector<int> playingOrder;       // slots in the order they play; empty: as listed
    std::optional<std::uint32_t> seed{}; // the seed it keeps; none: the one the new instance drew
};

// With the base note on General MIDI's kick (36), the other drums it reaches.
constexpr int kick = 0, snare = 2, lowFloorTom = 5, hat = 6, highFloorTom = 7, lowTom = 9, highMidTom = 12;
const int everyFourthPass = StepDecision::codeOf({4, 4});

float velocityOf(char hit)
{
    switch (hit)
    {
    case 'X':
    case 'S':
        return 1.0f;
    case 'g':
        return 0.25f;
    default:
        return 0.6f;
    }
}

int entryOr(const std::vector<int>& entries, std::size_t step, int missing)
{
    return step < entries.size() ? entries[step] : missing;
}

const std::vector<Pattern> factoryPatterns{
    {"Tresillo 3+3+2",
     {{1, 8, 3, "Xxx", {0, 12, 7}}, {1, 8, 3, "Xxx", {0, 12, 7}}, {1, 8, 2, "Xx", {3, 10}}},
     {}},
    {"Five Against Four", {{1, 5, 5, "Xxxxx", {0, 3, 5, 7, 10}}, {1, 4, 4, "Xxxx", {12, 10, 7, 5}}}, {}},
    {"Seven Eight 2+2+3", {{1, 8, 2, "X.", {0}}, {1, 8, 2, "Xx", {5, 7}}, {1, 8, 3, "X.x", {0, 0, 12}}}, {}},
    {"Son Clave 3-2", {{1, 8, 8, "X..X..X.", {}}, {1, 8, 8, "..X.X...", {}}}, {}},
    {"Shrinking Bars 4-3-2-1",
     {{1, 4, 4, "Xxxx", {0, 2, 4, 5}},
      {1, 4, 3, "Xxx", {7, 5, 4}},
      {1, 4, 2, "Xx", {2, 0}},
      {1, 4, 1, "X", {-5}}},
     {}},
    {"Held Octave Climb", {{2, 8, 8, "SxXxSxXx", {-12, 0, 12, 24, -12, 0, 12, 24}}}, {}},
    {"Reordered Triplets 2-0-1",
     {{1, 3, 3, "Xxx", {0, 3, 7}}, {1, 4, 4, "Xxxx", {12, 10, 7, 5}}, {1, 6, 3, "Xxx", {24, 19, 15}}},
     {2, 0, 1}},
    {"Three Over Four", {{1, 4, 3, "Xxx", {0, 7, 12}}}, {}},
    {"Seven in Three Bars", {{3, 7, 7, "Xxxxxxx", {0, 3, 5, 7, 10, 12, 15}}}, {}},
    {"Eleven Sixteenths 5+6",
     {{1, 16, 5, "X.x.x", {0, 0, 7}}, {1, 16, 6, "X.xx.x", {5, 0, 5, 12, 0, 10}}},
     {}},
    // A bar of groove, then a bar whose second half turns to toms while the host's fill is on.
    {"Turnaround Fill 2 Bars",
     {{1, 8, 8, "XxXxXxXx", {kick, hat, snare, hat, kick, hat, snare, hat}},
      {1,
       16,
       16,
       "X.x.X.x.X.xxXxxX",
       {kick, 0, hat, 0, snare, 0, hat, 0, kick, 0, hat, lowFloorTom, snare, highFloorTom, lowTom,
        highMidTom},
       {},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Condition::withoutFill, Condition::whileFill, Condition::withoutFill,
        Condition::whileFill, Condition::whileFill, Condition::whileFill}}},
     {},
     5150279},
    // Seven eighths grouped 2+2+3: hats by chance, a ghost snare every fourth pass.
    {"Uneven Seven Ghosts 2+2+3",
     {{1, 8, 2, "Xx", {kick, hat}, {100, 75}},
      {1, 8, 2, "Xx", {snare, hat}, {100, 75}},
      {1, 8, 3, "Xgx", {kick, snare, hat}, {100, 100, 60}, {Condition::always, everyFourthPass}}},
     {},
     7220223},
};

void store(QuorvinAudioProcessor& processor, const std::string& id, float value)
{
    processor.rawValueOf(id)->store(value);
}

void setUp(QuorvinAudioProcessor& processor, const Pattern& pattern)
{
    const auto count = static_cast<int>(pattern.modules.size());
    store(processor, Ids::numberOfModules, static_cast<float>(count));

    for (int slot = 0; slot < ProjectSettings::numberOfModuleSlots; ++slot)
        store(processor, Ids::module(Ids::moduleTurnedOn, slot), slot < count ? 1.0f : 0.0f);

    for (int entry = 0; entry < static_cast<int>(pattern.playingOrder.size()); ++entry)
        store(processor, Ids::module(Ids::moduleReadOrder, entry),
              static_cast<float>(pattern.playingOrder[static_cast<std::size_t>(entry)]));

    for (int slot = 0; slot < count; ++slot)
    {
        const auto& module = pattern.modules[static_cast<std::size_t>(slot)];
        store(processor, Ids::module(Ids::numberOfBars, slot), module.bars);
        store(processor, Ids::module(Ids::numberOfBeats, slot), module.steps);
        store(processor, Ids::module(Ids::selectionOfBeats, slot), module.selected);

        for (std::size_t step = 0; step < module.hits.size(); ++step)
        {
            const auto beat = static_cast<int>(step) + 1;
            const auto hit = module.hits[step];
            const auto offset = entryOr(module.offsets, step, 0);
            store(processor, Ids::beat(Ids::beatOnOff, slot, beat), hit == '.' ? 0.0f : 1.0f);
            store(processor, Ids::beat(Ids::velocity, slot, beat), velocityOf(hit));
            store(processor, Ids::beat(Ids::sustain, slot, beat), hit == 'S' || hit == 's' ? 1.0f : 0.0f);
            store(processor, Ids::beat(Ids::octave, slot, beat), static_cast<float>(offset / 12));
            store(processor, Ids::beat(Ids::semitone, slot, beat), static_cast<float>(offset % 12));
            store(processor, Ids::beat(Ids::chance, slot, beat),
                  static_cast<float>(entryOr(module.chances, step, 100)));
            store(processor, Ids::beat(Ids::condition, slot, beat),
                  static_cast<float>(entryOr(module.conditions, step, Condition::always)));
        }
    }
    if (pattern.seed)
        store(processor, Ids::patternSeed, static_cast<float>(*pattern.seed));
}

// Saved as the plug-in saves, without the output channel: a factory pattern keeps the channel playing.
bool write(QuorvinAudioProcessor& processor, const juce::File& file)
{
    if (!processor.savePresetFile(file))
        return false;
    const auto xml = PresetFile::read(file);
    if (xml == nullptr)
        return false;
    xml->removeAttribute("channel");
    return PresetFile::write(*xml, file);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: quorvin-patterns FOLDER [NAME...]\n";
        return 2;
    }
    const std::vector<std::string> chosen(argv + 2, argv + argc);

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();

    for (const auto& pattern : factoryPatterns)
    {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), pattern.name) == chosen.end())
            continue;
        QuorvinAudioProcessor processor;
        setUp(processor, pattern);
        const auto file = folder.getChildFile(juce::String(pattern.name) + ".qrvn");

        if (!write(processor, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    return 0;
}
