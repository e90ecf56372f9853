// quorvin-patterns: writes the factory patterns, each through the plug-in's own save, into a folder:
//     build/tools/quorvin-patterns presets
// A pattern is a chain of modules played in turn; each module lays `steps` steps over `bars` bars and plays
// the first `selected` of them.

#include "engine/ParameterIds.h"
#include "engine/ProjectSettings.h"
#include "processor/PluginProcessor.h"

#include <iostream>
#include <string>
#include <vector>

namespace
{
namespace Ids = ParameterIds;

struct Module
{
    float bars;
    float steps;
    float selected;
    // One character per selected step: 'X' an accent, 'x' a softer note, 'S' / 's' the same held until the
    // next note, '.' a rest.
    std::string hits;
    // Each step's distance from the base note in semitones (missing entries play the base note).
    std::vector<int> offsets;
};

struct Pattern
{
    const char* name;
    std::vector<Module> modules;
    std::vector<int> playingOrder; // slots in the order they play; empty: as listed
};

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
};

void store(QuorvinAudioProcessor& processor, const std::string& id, float value)
{
    processor.getValueTreeState().getRawParameterValue(id)->store(value);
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
            const auto offset = step < module.offsets.size() ? module.offsets[step] : 0;
            store(processor, Ids::beat(Ids::beatOnOff, slot, beat), hit == '.' ? 0.0f : 1.0f);
            store(processor, Ids::beat(Ids::velocity, slot, beat), hit == 'X' || hit == 'S' ? 1.0f : 0.6f);
            store(processor, Ids::beat(Ids::sustain, slot, beat), hit == 'S' || hit == 's' ? 1.0f : 0.0f);
            store(processor, Ids::beat(Ids::octave, slot, beat), static_cast<float>(offset / 12));
            store(processor, Ids::beat(Ids::semitone, slot, beat), static_cast<float>(offset % 12));
        }
    }
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorvin-patterns FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    folder.createDirectory();

    for (const auto& pattern : factoryPatterns)
    {
        QuorvinAudioProcessor processor;
        setUp(processor, pattern);
        const auto file = folder.getChildFile(juce::String(pattern.name) + ".qrvn");

        if (!processor.savePresetFile(file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }
    return 0;
}
