#include "ProcessorHarness.h"
#include "TemporaryHome.h"
#include "processor/FactoryPatterns.h"
#include "processor/PresetFile.h"

#include <gtest/gtest.h>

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
    tabled.sort(false);
    EXPECT_EQ(tabled, kept);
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
