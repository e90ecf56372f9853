#include "ProcessorHarness.h"
#include "TemporaryHome.h"
#include "engine/StepDecision.h"
#include "processor/FactoryPatterns.h"
#include "processor/PresetFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace
{
const juce::File repositoryPatterns{QUORVIN_PRESETS_DIR};

juce::StringArray patternFilesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, PresetFile::wildcard))
        names.add(file.getFileName());
    names.sort(false);
    return names;
}
} // namespace

// Each factory pattern, loaded as "load beat" loads it and played at 120 BPM and 48 kHz (96000 samples a
// bar): its first note opens the loop, one pass holds its notes, and the next pass repeats them a loop length
// later.
TEST(FactoryPatterns, EachPlaysItsLoopWithItsNotes)
{
    struct Row
    {
        const char* name;
        double loopBars;
        std::size_t notesPerPass;
        int firstNote;
    };
    const Row rows[] = {
        {"Tresillo 3+3+2", 1.0, 8, 36},
        {"Five Against Four", 2.0, 9, 36},
        {"Seven Eight 2+2+3", 0.875, 5, 36},
        {"Son Clave 3-2", 2.0, 5, 36},
        {"Shrinking Bars 4-3-2-1", 2.5, 10, 36},
        {"Held Octave Climb", 2.0, 8, 24},
        {"Reordered Triplets 2-0-1", 2.5, 10, 60},
        {"Three Over Four", 0.75, 3, 36},
        {"Seven in Three Bars", 3.0, 7, 36},
        {"Eleven Sixteenths 5+6", 0.6875, 7, 36},
        {"Turnaround Fill 2 Bars", 2.0, 15, 36}, // without the fill
    };

    juce::StringArray tabled;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        tabled.add(juce::String(row.name) + PresetFile::extension);

        ProcessorHarness host;
        ASSERT_TRUE(host.processor.loadPresetFile(repositoryPatterns.getChildFile(tabled.strings.getLast())));
        const auto loop = static_cast<juce::int64>(row.loopBars * 96000.0);
        host.processUntil(2 * loop + 1000, 512);

        std::vector<HostedEvent> passes[2];
        for (const auto& on : host.notes(true))
            if (on.sample < 2 * loop)
                passes[on.sample / loop].push_back(on);

        ASSERT_EQ(passes[0].size(), row.notesPerPass);
        EXPECT_EQ(passes[0].front().sample, 0);
        EXPECT_EQ(passes[0].front().message.getNoteNumber(), row.firstNote);
        ASSERT_EQ(passes[1].size(), row.notesPerPass);
        for (std::size_t i = 0; i < row.notesPerPass; ++i)
        {
            EXPECT_NEAR(static_cast<double>(passes[1][i].sample - loop),
                        static_cast<double>(passes[0][i].sample), 1.0)
                << "note " << i;
            EXPECT_EQ(passes[1][i].message.getNoteNumber(), passes[0][i].message.getNoteNumber()) << i;
        }
    }

    // Every pattern kept in the repository is built into the plug-in and has its row here.
    const auto kept = patternFilesIn(repositoryPatterns);
    const juce::TemporaryFile emptyFolder;
    ASSERT_TRUE(emptyFolder.getFile().createDirectory());
    FactoryPatterns::installMissing(emptyFolder.getFile());
    EXPECT_EQ(patternFilesIn(emptyFolder.getFile()), kept);
    emptyFolder.getFile().deleteRecursively();
    tabled.add("Uneven Seven Ghosts 2+2+3.qrvn"); // changes from pass to pass: below
    tabled.sort(false);
    EXPECT_EQ(tabled, kept);
}

// The patterns that change from pass to pass are of format 2 and keep the seed they were written with, so
// every copy plays the same passes. The odd-metre one (seven eighths, 2+2+3, 84000 samples a pass) plays
// its kicks and snares in every pass, its ghost snare (velocity 0.25) every fourth pass (4:4) and each hat
// in the passes its chance gives it from that seed; the one with a fill turns the second half of its second
// bar to toms while the host's fill is on.
TEST(FactoryPatterns, TheEvolvingOnesKeepTheirSeedAndPlayTheirConditions)
{
    const int ghosts = FactoryPatterns::count() - 1, turnaround = FactoryPatterns::count() - 2;
    ASSERT_EQ(FactoryPatterns::name(ghosts), "Uneven Seven Ghosts 2+2+3");
    ASSERT_EQ(FactoryPatterns::name(turnaround), "Turnaround Fill 2 Bars");

    for (const int program : {ghosts, turnaround})
    {
        SCOPED_TRACE(FactoryPatterns::name(program));
        const auto xml = FactoryPatterns::read(program);
        ASSERT_NE(xml, nullptr);
        EXPECT_EQ(xml->getStringAttribute("format"), "2");
        EXPECT_FALSE(xml->hasAttribute("channel")) << "a factory pattern keeps the channel playing";
        const auto* seedEntry = xml->getChildByAttribute("id", "patternSeed");
        ASSERT_NE(seedEntry, nullptr);
        for (int load = 0; load < 2; ++load)
        {
            ProcessorHarness host;
            host.processor.setCurrentProgram(program);
            EXPECT_EQ(static_cast<double>(host.processor.rawValueOf("patternSeed")->load()),
                      seedEntry->getDoubleAttribute("value"));
        }
    }

    const auto seed = static_cast<std::uint32_t>(
        FactoryPatterns::read(ghosts)->getChildByAttribute("id", "patternSeed")->getDoubleAttribute("value"));
    constexpr juce::int64 pass = 84000, eighth = 12000;
    constexpr int passes = 8, kick = 36, snare = 38, hat = 42;
    ProcessorHarness host;
    host.processor.setCurrentProgram(ghosts);
    host.processUntil(passes * pass, 512);

    struct Step
    {
        int eighthInPass;
        int note;
        int module; // slot, and the beat in it from 1
        int beat;
        int chance;
    };
    const std::pair<int, int> everyPass[] = {{0, kick}, {2, snare}, {4, kick}}; // eighth, note
    const Step hats[] = {{1, hat, 0, 2, 75}, {3, hat, 1, 2, 75}, {6, hat, 2, 3, 60}};
    std::set<std::pair<juce::int64, int>> expected;
    int hatsPlayed = 0;
    for (int p = 0; p < passes; ++p)
    {
        for (const auto& [eighthInPass, note] : everyPass)
            expected.insert({p * pass + eighthInPass * eighth, note});
        if (p % 4 == 3)
            expected.insert({p * pass + 5 * eighth, snare});
        for (const auto& h : hats)
            if (StepDecision::chanceAllows(static_cast<float>(h.chance), seed, p, h.module, h.beat))
            {
                expected.insert({p * pass + h.eighthInPass * eighth, h.note});
                ++hatsPlayed;
            }
    }
    EXPECT_GT(hatsPlayed, 0);
    EXPECT_LT(hatsPlayed, passes * 3) << "the seed lets the chance be heard";

    std::set<std::pair<juce::int64, int>> played;
    for (const auto& on : host.notes(true))
    {
        played.insert({on.sample, on.message.getNoteNumber()});
        if (on.sample % pass == 5 * eighth)
        {
            EXPECT_LE(on.message.getVelocity(), 40) << "a ghost note at " << on.sample;
        }
    }
    EXPECT_EQ(played, expected);

    // With the fill on: the groove bar's eight notes, then kick, hi-hat, snare, hi-hat, kick and four toms.
    ProcessorHarness filled;
    filled.processor.setCurrentProgram(turnaround);
    filled.setRaw("fill", 1.0f);
    filled.processUntil(2 * 96000, 512);
    std::vector<int> notes;
    for (const auto& on : filled.notes(true))
        notes.push_back(on.message.getNoteNumber());
    const std::vector<int> withFill{36, 42, 38, 42, 36, 42, 38, 42, 36, 42, 38, 42, 36, 41, 43, 45, 48};
    EXPECT_EQ(notes, withFill);
}

// Any preset command puts the factory patterns that are missing into the preset folder, byte for byte as
// kept in the repository, and never touches a file of the same name that is already there.
TEST(FactoryPatterns, MissingOnesAreInstalledAndUsersFilesAreKept)
{
    TemporaryHome home;
    const auto folder = PresetFile::folder();
    ASSERT_TRUE(folder.createDirectory());
    const auto usersOwn = folder.getChildFile("Son Clave 3-2.qrvn");
    ASSERT_TRUE(usersOwn.replaceWithText("my own clave"));

    QuorvinAudioProcessor processor;
    // No window, so nothing is chosen: only the folder is made ready.
    processor.run(PatternReplacer::Command::loadBeat);

    for (const auto& name : patternFilesIn(repositoryPatterns))
    {
        SCOPED_TRACE(name);
        const auto installed = folder.getChildFile(name);
        ASSERT_TRUE(installed.existsAsFile());
        if (installed == usersOwn)
            EXPECT_EQ(installed.loadFileAsString(), "my own clave");
        else
            EXPECT_TRUE(installed.hasIdenticalContentTo(repositoryPatterns.getChildFile(name)));
    }

    // A pattern removed by the user comes back with the next command; a loaded one plays under its name.
    folder.getChildFile("Three Over Four.qrvn").deleteFile();
    processor.run(PatternReplacer::Command::newBeat);
    ASSERT_TRUE(processor.loadPresetFile(folder.getChildFile("Three Over Four.qrvn")));
    EXPECT_EQ(processor.getPresetName(), "Three Over Four");
}
