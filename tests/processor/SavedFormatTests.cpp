#include "StateFixture.h"
#include "TestFamilies.h"
#include "processor/FactoryPatterns.h"
#include "processor/PresetFile.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Ids = ParameterIds;

// Saved files carry the format they were written in ("format" on the state's root; none before formats were
// numbered, which is format 1). Each family knows the format it came with, so a file loads every value it
// holds and takes the default of a family newer than itself; a file of a newer format than the build loads
// what the build knows. The build of the next format is the table with TestFamilies' chance (kept in the
// pattern) and accent (a host parameter).
namespace
{
const juce::File fixtures{QUORVIN_FIXTURES_DIR};

struct SavedFormats : StateFixture
{
    QuorvinAudioProcessor later{TestFamilies::nextFormat()};

    // Every chance and accent of `target` set away from its default, as a pattern edited in the window holds
    // them.
    static void setNewFamilies(QuorvinAudioProcessor& target, float chance, float accent)
    {
        for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
            for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
            {
                raw(target, Ids::beat(TestFamilies::chanceBase, r, b)) = chance;
                raw(target, Ids::beat(TestFamilies::accentBase, r, b)) = accent;
            }
    }

    // The values of `target` that differ from `expected` (ID to value), told as failures.
    static int differing(QuorvinAudioProcessor& target, const std::map<std::string, float>& expected)
    {
        int count = 0;
        for (const auto& [id, value] : expected)
            if (raw(target, id) != value && ++count <= 5)
                ADD_FAILURE() << id << ": " << raw(target, id).load() << " instead of " << value;
        return count;
    }

    // Every value a saved pattern holds, by ID; "loadSaveState" is the mark of the load itself.
    static std::map<std::string, float> valuesIn(const juce::XmlElement& saved)
    {
        std::map<std::string, float> values;
        for (const auto* entry : saved.getChildWithTagNameIterator("PARAM"))
            values[entry->getStringAttribute("id").toStdString()] =
                static_cast<float>(entry->getDoubleAttribute("value"));
        values[Ids::loadSaveState] = 1.0f;
        return values;
    }

    // Every chance and accent at its default.
    static std::map<std::string, float> newFamiliesAtTheirDefaults()
    {
        std::map<std::string, float> values;
        for (const auto& place : TestFamilies::nextFormat())
            if (place.family->version == TestFamilies::nextVersion)
                values[place.id] = place.family->defaultFor(place.moduleSlot);
        return values;
    }
};

std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
}

// A file of format 1 kept as it was written, and its load into a processor.
struct FormatOneFile
{
    juce::String file;
    std::unique_ptr<juce::XmlElement> saved;
    std::function<void(QuorvinAudioProcessor&)> load;
};

// The host's state of an earlier build, a preset in the plain form, and the factory patterns written before
// formats were numbered (the first ten programs).
std::vector<FormatOneFile> formatOneFiles()
{
    std::vector<FormatOneFile> files;

    auto blob = std::make_shared<juce::MemoryBlock>();
    EXPECT_TRUE(fixtures.getChildFile("host-state.bin").loadFileAsData(*blob));
    files.push_back({"host-state.bin", xmlOf(*blob),
                     [blob](QuorvinAudioProcessor& target) { StateFixture::restore(target, *blob); }});

    const auto plainForm = fixtures.getChildFile("plain-form.qrvn");
    files.push_back({"plain-form.qrvn", PresetFile::read(plainForm),
                     [plainForm](QuorvinAudioProcessor& target)
                     { ASSERT_TRUE(target.loadPresetFile(plainForm)); }});

    for (int program = 0; program < 10; ++program)
        files.push_back({FactoryPatterns::name(program), FactoryPatterns::read(program),
                         [program](QuorvinAudioProcessor& target) { target.setCurrentProgram(program); }});
    return files;
}
} // namespace

// Today's files, kept as they were written (the host's state of an earlier build, a preset in the plain
// form, the factory patterns): loaded by the build of the next format over a pattern whose chances and
// accents are all edited, each value they hold loads as it is and each chance and accent takes its default.
TEST_F(SavedFormats, FilesOfFormatOneLoadTheFamiliesTheyPredateAtTheirDefaults)
{
    for (const auto& c : formatOneFiles())
    {
        SCOPED_TRACE(c.file);
        ASSERT_NE(c.saved, nullptr);
        EXPECT_FALSE(c.saved->hasAttribute("format")) << "written before formats were numbered";

        setNewFamilies(later, 0.2f, 1.0f);
        c.load(later);
        EXPECT_EQ(differing(later, valuesIn(*c.saved)), 0) << "every value the file holds";
        EXPECT_EQ(differing(later, newFamiliesAtTheirDefaults()), 0) << "every family the file predates";
    }
}

// The same files in this build, over a pattern whose every chance, condition and seed is edited: each step
// plays always, at 100 %, and the pattern takes a seed drawn at the load (two draws agree once in 2^24). The
// seed is then the pattern's: the host's state and a preset file saved from it keep it, however often they
// load, while the old file loaded again draws another.
TEST_F(SavedFormats, FilesOfFormatOnePlayEveryStepAlwaysFromAFreshSeedThenKept)
{
    std::map<std::string, float> always;
    for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
        for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
        {
            always[Ids::beat(Ids::chance, r, b)] = 100.0f;
            always[Ids::beat(Ids::condition, r, b)] = 0.0f;
        }
    const auto savedFile = home.getChildFile("saved.qrvn");
    QuorvinAudioProcessor reloaded;

    for (const auto& c : formatOneFiles())
    {
        SCOPED_TRACE(c.file);
        for (const auto& [id, value] : always)
            raw(processor, id) = id.rfind("Chance", 0) == 0 ? 37.0f : 9.0f;
        raw(processor, Ids::patternSeed) = 4242.0f;
        c.load(processor);

        EXPECT_EQ(differing(processor, always), 0);
        const float seed = raw(processor, Ids::patternSeed);
        EXPECT_NE(seed, 4242.0f) << "drawn at the load";
        EXPECT_EQ(seed, std::floor(seed));
        EXPECT_EQ(seed, ParameterFamilies::patternSeed.clamp(seed));

        restore(reloaded, stateOf(processor));
        EXPECT_EQ(raw(reloaded, Ids::patternSeed), seed) << "host state";
        ASSERT_TRUE(processor.savePresetFile(savedFile));
        for (const auto* load : {"first", "second"})
        {
            raw(reloaded, Ids::patternSeed) = 4242.0f;
            ASSERT_TRUE(reloaded.loadPresetFile(savedFile));
            EXPECT_EQ(raw(reloaded, Ids::patternSeed), seed) << load << " load of the saved file";
        }

        c.load(processor);
        EXPECT_NE(raw(processor, Ids::patternSeed), seed) << "the old file draws again";
    }
}

// The format written is the newest family's: the table's (1 while no family is newer), the next for the
// build with chance and accent, whose files then bring back the chances and accents they hold.
TEST_F(SavedFormats, FilesCarryTheirFormatAndThoseOfTheNextLoadTheNewFamilies)
{
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    const juce::String tableFormat{TestFamilies::nextVersion - 1}, nextFormat{TestFamilies::nextVersion};
    EXPECT_EQ(xmlOf(blob)->getStringAttribute("format"), tableFormat);
    const auto tableFile = home.getChildFile("table.qrvn");
    ASSERT_TRUE(processor.savePresetFile(tableFile));
    EXPECT_EQ(PresetFile::read(tableFile)->getStringAttribute("format"), tableFormat);

    applySpread(later);
    setNewFamilies(later, 1.0f, 0.0f);
    raw(later, Ids::beat(TestFamilies::chanceBase, 0, 3)) = 0.4f;
    raw(later, Ids::beat(TestFamilies::accentBase, 4, 2)) = 1.0f;
    later.getStateInformation(blob);
    EXPECT_EQ(xmlOf(blob)->getStringAttribute("format"), nextFormat);
    const auto laterFile = home.getChildFile("later.qrvn");
    ASSERT_TRUE(later.savePresetFile(laterFile));
    EXPECT_EQ(PresetFile::read(laterFile)->getStringAttribute("format"), nextFormat);

    for (const bool fromFile : {false, true})
    {
        SCOPED_TRACE(fromFile ? "preset file" : "host state");
        QuorvinAudioProcessor loaded{TestFamilies::nextFormat()};
        setNewFamilies(loaded, 0.2f, 1.0f);
        if (fromFile)
            ASSERT_TRUE(loaded.loadPresetFile(laterFile));
        else
            restore(loaded, blob);

        const auto saved = fromFile ? PresetFile::read(laterFile) : xmlOf(blob);
        EXPECT_EQ(differing(loaded, valuesIn(*saved)), 0);
        EXPECT_EQ(raw(loaded, Ids::beat(TestFamilies::chanceBase, 0, 3)), 0.4f);
        EXPECT_EQ(raw(loaded, Ids::beat(TestFamilies::chanceBase, 0, 4)), 1.0f);
        EXPECT_EQ(raw(loaded, Ids::beat(TestFamilies::accentBase, 4, 2)), 1.0f);
        EXPECT_EQ(raw(loaded, Ids::beat(TestFamilies::accentBase, 4, 3)), 0.0f);
    }
}

// What a file leaves out, by its format: a value of a family newer than the file takes its default; a file
// of a format the build writes or an older one that leaves out a value it could hold keeps the value playing
// (a file cut short, or written by hand); a file of a newer format than the build's, written by a build that
// may no longer have the value, sets it to its default. A newer file loads what the build knows and drops
// what it does not, whatever else it carries.
TEST_F(SavedFormats, WhatAFileLeavesOutFollowsItsFormat)
{
    const auto velocity = Ids::beat(Ids::velocity, 0, 1);
    const auto chance = Ids::beat(TestFamilies::chanceBase, 0, 2);
    const auto keptChance = Ids::beat(TestFamilies::chanceBase, 0, 3);

    struct Case
    {
        juce::String format; // empty: none
        float velocityLeftOut;
        float chanceLeftOut;
    };
    const juce::String nextFormat{TestFamilies::nextVersion};
    const Case cases[] = {
        {"", 0.1f, 1.0f},                                       // format 1
        {"1", 0.1f, 1.0f},        {"not a number", 0.1f, 1.0f}, // read as format 1
        {nextFormat, 0.1f, 0.2f}, {"99", 0.8f, 1.0f},
    };

    raw(later, keptChance) = 0.4f;
    juce::MemoryBlock blob;
    later.getStateInformation(blob);
    const auto saved = xmlOf(blob);
    ASSERT_NE(saved, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format.isEmpty() ? "no format" : c.format);
        juce::XmlElement written{*saved};
        written.removeAttribute("format");
        if (c.format.isNotEmpty())
            written.setAttribute("format", c.format);
        written.removeChildElement(written.getChildByAttribute("id", juce::String(velocity)), true);
        written.removeChildElement(written.getChildByAttribute("id", juce::String(chance)), true);

        // What a newer build might add: a value of its own, a setting of the pattern's, an element.
        written.setAttribute("swing", "0.3");
        auto* unknown = written.createNewChildElement("PARAM");
        unknown->setAttribute("id", "GrooveR0B1");
        unknown->setAttribute("value", 0.5);
        written.createNewChildElement("grooveTemplate")->setAttribute("feel", "late");

        const auto file = home.getChildFile("written.qrvn");
        ASSERT_TRUE(PresetFile::write(written, file));

        for (const bool fromFile : {false, true})
        {
            SCOPED_TRACE(fromFile ? "preset file" : "host state");
            QuorvinAudioProcessor loaded{TestFamilies::nextFormat()};
            raw(loaded, velocity) = 0.1f;
            raw(loaded, chance) = 0.2f;
            if (fromFile)
                ASSERT_TRUE(loaded.loadPresetFile(file));
            else
                restore(loaded, written);

            EXPECT_EQ(raw(loaded, velocity), c.velocityLeftOut);
            EXPECT_EQ(raw(loaded, chance), c.chanceLeftOut);
            EXPECT_EQ(raw(loaded, keptChance), 0.4f) << "a value the file holds";
            EXPECT_EQ(loaded.rawValueOf("GrooveR0B1"), nullptr);

            juce::MemoryBlock again;
            loaded.getStateInformation(again);
            const auto rewritten = xmlOf(again);
            EXPECT_EQ(rewritten->getStringAttribute("format"), nextFormat)
                << "written in the build's own format";
            EXPECT_EQ(rewritten->getChildByAttribute("id", "GrooveR0B1"), nullptr)
                << "unknown entries dropped";
            EXPECT_NE(rewritten->getChildByAttribute("id", juce::String(chance)), nullptr);
        }
    }
}
