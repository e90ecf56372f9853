/*
 * Takes a processor's pattern through the ways it is stored and replaced, namely the host's state,
 * preset files, "new" and the factory programs, and checks what each brings back, keeps or resets.
 * Most tests edit raw parameter values, take the state or save a file, feed it to a second
 * processor and compare the raw values of the two. The pattern's name travels beside the values as
 * a name tree at the front of the state, while the timeline mode and the program number belong to
 * the host's state alone. "loadSaveState" runs through all of this as the signal that a pattern
 * was saved or replaced, so tests lower it to 0 before an action whose signal they check.
 */
#include "ProjectChanges.h"
#include "StateFixture.h"
#include "engine/ParameterFamilies.h"
#include "engine/qvMidiMessage.h"
#include "processor/NameTree.h"
#include "processor/PresetFile.h"

#include <cmath>

namespace Ids = ParameterIds;

namespace
{
const juce::File fixtures{QUORVIN_FIXTURES_DIR};

// A juce::String built straight from a char pointer expects plain ASCII, so names with accents,
// Japanese or emoji have to be decoded as UTF-8 here.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// An index past the last child gives an invalid tree, which has no type, so it ends in the same
// text as a child of another kind. The text is not empty because the empty string is itself a name
// a tree can hold.
juce::String nameTreeAt(const juce::ValueTree& state, int index)
{
    const auto child = state.getChild(index);
    return child.hasType(NameTree::type) ? NameTree::nameOf(child) : "(not a name tree)";
}
} // namespace

using PatternState = StateFixture;

TEST_F(PatternState, HostStateBringsBackEveryValueAndTheName)
{
    applySpread(processor);
    ASSERT_TRUE(processor.savePresetFile(home.getChildFile("groove.qrvn")));
    raw(processor, Ids::module(Ids::numberOfBars, 3)) =
        5.5f; // an edit made after the save is part of the state
    // Taken after the save, which has already raised "loadSaveState" to 1. A restore leaves it at
    // 1 as well, so the two maps can be compared whole.
    const auto expected = rawValuesOf(processor);

    QuorvinAudioProcessor restored;
    restore(restored, stateOf(processor));

    EXPECT_EQ(restored.getPresetName(), "groove");
    expectSameValues(rawValuesOf(restored), expected);
    EXPECT_EQ(raw(restored, Ids::module(Ids::numberOfBars, 3)), 5.5f);

    // Taken again, the restored state reads back the same a second time: nothing drifts.
    QuorvinAudioProcessor again;
    restore(again, stateOf(restored));
    expectSameValues(rawValuesOf(again), expected);
}

TEST_F(PatternState, EveryNameReadsBackThroughHostStateAndPresetFile)
{
    const juce::String names[] = {
        "groove",     "<untitled>",          "< untitled >", "my groove", "say \"hi\"", "drum & bass",
        utf8("café"), utf8("日本語 ビート"), utf8("🎵 loop"), "1st take",  "",           "_",
        "_x0041_",    "a_x0041_ b",          "-dash",        "tab\tname"};

    // Every restore and load sets the name, so the same few processors serve every row.
    QuorvinAudioProcessor viaBlob, viaBlobAgain, source, viaFile, viaFileThenBlob;

    for (const auto& name : names)
    {
        SCOPED_TRACE(name.toStdString());

        // A host blob whose state carries the name, restored, taken again and restored once more.
        auto state = processor.getValueTreeState().copyState();
        // The name tree is child 0 of the state. It is taken out and the new one put in at the
        // same index, since a tree added at the end would sit behind the old name.
        state.removeChild(0, nullptr);
        state.addChild(NameTree::create(name), 0, nullptr);
        restore(viaBlob, *state.createXml());
        EXPECT_EQ(viaBlob.getPresetName(), name);
        restore(viaBlobAgain, stateOf(viaBlob));
        EXPECT_EQ(viaBlobAgain.getPresetName(), name);

        if (name.isEmpty())
            continue; // no file is named by nothing

        // A save names the pattern after its file, so the name under test is used as a file name.
        // Some of these, such as "<untitled>" and the one with a tab, are allowed by Linux file
        // systems but not by Windows.
        const auto file = home.getChildFile(name + PresetFile::extension);
        ASSERT_TRUE(source.savePresetFile(file));
        EXPECT_EQ(source.getPresetName(), name);

        // The name tree is read from the file itself because a load shows the file's own name: the
        // checks on viaFile below would pass even if the tree inside held another name.
        const auto saved = PresetFile::read(file);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(NameTree::firstNameIn(juce::ValueTree::fromXml(*saved)), name);

        ASSERT_TRUE(viaFile.loadPresetFile(file));
        EXPECT_EQ(viaFile.getPresetName(), name);

        restore(viaFileThenBlob, stateOf(viaFile));
        EXPECT_EQ(viaFileThenBlob.getPresetName(), name);
    }
}

TEST_F(PatternState, NamesAreStoredAsPropertyNamesPlainWhereXmlAllows)
{
    // The name becomes an attribute's name, and its value tells whether it was escaped: "0" for a
    // name stored as it is, "1" for one to be unescaped. A character that is escaped turns into
    // its code point in hexadecimal between "_x" and "_": the space in "my groove" is U+0020,
    // hence "my_x0020_groove". The emoji lies above U+FFFF and takes eight digits. In "1st" the
    // digit is escaped because an XML name cannot start with one, and in "a_b c" the underscore is
    // escaped along with the space.
    const std::pair<juce::String, juce::String> cases[] = {
        {"groove", "groove=\"0\""},
        {"take-2.final", "take-2.final=\"0\""},
        {"my groove", "my_x0020_groove=\"1\""},
        {"<untitled>", "_x003C_untitled_x003E_=\"1\""},
        {"1st", "_x0031_st=\"1\""},
        {"a_b c", "a_x005F_b_x0020_c=\"1\""},
        {utf8("café"), "caf_x00E9_=\"1\""},
        {utf8("🎵"), "_x0001F3B5_=\"1\""},
    };

    for (const auto& [name, stored] : cases)
    {
        const auto file = home.getChildFile(name + PresetFile::extension);
        ASSERT_TRUE(processor.savePresetFile(file));
        EXPECT_TRUE(file.loadFileAsString().contains(stored)) << name << " should be stored as " << stored;
    }

    // XML has no attribute with an empty name, so the empty name is stored as a lone underscore. A
    // pattern really called "_" must still read back as "_", which the round trip in the test
    // above covers.
    EXPECT_EQ(NameTree::escape(""), "_");
    EXPECT_EQ(NameTree::unescape("_"), "");

    // The state built at construction carries "<untitled>"; a host restore shows it.
    QuorvinAudioProcessor fresh;
    EXPECT_EQ(fresh.getPresetName(), "");
    restore(processor, stateOf(fresh));
    EXPECT_EQ(processor.getPresetName(), "<untitled>");
}

TEST_F(PatternState, PresetInThePlainFormLoadsAndKeepsItsNameTreeBehindTheNewOne)
{
    ASSERT_TRUE(processor.loadPresetFile(fixtures.getChildFile("plain-form.qrvn")));

    // The name shown is the file's, although the file itself holds a name tree "groove". The load
    // puts a tree with the file's name in front of that one, as the checks on children 0 and 1
    // show.
    EXPECT_EQ(processor.getPresetName(), "plain-form");
    EXPECT_EQ(raw(processor, Ids::loadSaveState), 1.0f);
    EXPECT_EQ(raw(processor, Ids::numberOfModules), 4.0f);
    EXPECT_EQ(raw(processor, Ids::midiNoteNumber), 48.0f);
    EXPECT_EQ(raw(processor, Ids::barOffset), 1.5f);
    EXPECT_EQ(raw(processor, Ids::module(Ids::numberOfBeats, 1)), 7.0f);
    EXPECT_EQ(raw(processor, Ids::module(Ids::selectionOfBeats, 1)), 5.0f);
    EXPECT_EQ(raw(processor, Ids::module(Ids::moduleTurnedOn, 3)), 1.0f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::velocity, 1, 3)), 0.25f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::semitone, 1, 3)), -5.0f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::beatOnOff, 0, 2)), 0.0f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::noteLength, 2, 4)), 0.75f);
    // Module slots count from 0 and beats from 1 in these IDs.
    EXPECT_EQ(raw(processor, Ids::beat(Ids::velocity, 31, 32)), 0.8f);

    auto state = processor.getValueTreeState().copyState();
    EXPECT_EQ(nameTreeAt(state, 0), "plain-form");
    EXPECT_EQ(nameTreeAt(state, 1), "groove");

    // Saving replaces only the first name tree, and writes the values edited since the load.
    raw(processor, Ids::beat(Ids::octave, 4, 9)) = -3.0f;
    const auto again = home.getChildFile("again.qrvn");
    ASSERT_TRUE(processor.savePresetFile(again));
    EXPECT_EQ(processor.getPresetName(), "again");

    // The load left the trees "plain-form", "groove". The save swaps the first for "again" and
    // adds none, so child 2 is already something other than a name.
    const auto saved = juce::ValueTree::fromXml(*PresetFile::read(again));
    EXPECT_EQ(nameTreeAt(saved, 0), "again");
    EXPECT_EQ(nameTreeAt(saved, 1), "groove");
    EXPECT_FALSE(saved.getChild(2).hasType(NameTree::type));
    EXPECT_EQ(static_cast<float>(saved.getChildWithProperty("id", "OctaveR4B9")["value"]), -3.0f);
    EXPECT_EQ(nameTreeAt(processor.getValueTreeState().copyState(), 0), "again");

    // Each load adds one tree in front, even when the file's first tree has the same name:
    // "again", "groove" in the file become "again", "again", "groove" in the state.
    QuorvinAudioProcessor reloaded;
    ASSERT_TRUE(reloaded.loadPresetFile(again));
    const auto reloadedState = reloaded.getValueTreeState().copyState();
    EXPECT_EQ(nameTreeAt(reloadedState, 0), "again");
    EXPECT_EQ(nameTreeAt(reloadedState, 1), "again");
    EXPECT_EQ(nameTreeAt(reloadedState, 2), "groove");
    EXPECT_EQ(raw(reloaded, Ids::beat(Ids::octave, 4, 9)), -3.0f);
}

TEST_F(PatternState, HostBlobKeptFromAnEarlierBuildStillLoads)
{
    // The blob has to stay as the earlier build wrote it. Written afresh by the current code, it
    // would only show that the build can read its own output.
    juce::MemoryBlock blob;
    ASSERT_TRUE(fixtures.getChildFile("host-state.bin").loadFileAsData(blob));
    restore(processor, blob);

    EXPECT_EQ(processor.getPresetName(), "my groove #2");
    EXPECT_EQ(raw(processor, Ids::numberOfModules), 5.0f);
    EXPECT_EQ(raw(processor, Ids::module(Ids::numberOfBeats, 4)), 9.0f);
    EXPECT_EQ(raw(processor, Ids::module(Ids::numberOfBars, 4)), 3.0f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::sustain, 4, 2)), 1.0f);
    EXPECT_EQ(raw(processor, Ids::beat(Ids::velocity, 4, 2)), 0.3f);
    EXPECT_EQ(raw(processor, Ids::loadSaveState), 1.0f);
}

TEST_F(PatternState, NewPutsEveryParameterBackToItsDefault)
{
    applySpread(processor);
    ASSERT_TRUE(processor.savePresetFile(home.getChildFile("groove.qrvn")));
    // The save above raised it to 1. Lowered again, the 1 expected below can only come from "new".
    raw(processor, Ids::loadSaveState) = 0.0f;

    // The host hears of the replacement through "loadSaveState".
    struct HostSide : juce::AudioProcessorListener
    {
        std::vector<std::pair<int, float>> changes;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            changes.emplace_back(index, value);
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;
    // Added after the edits above, so that only the changes made by "new" are recorded, and
    // removed before `host` goes out of scope, since the processor outlives it and keeps only a
    // pointer.
    processor.addListener(&host);

    const float seedBefore = raw(processor, Ids::patternSeed);
    processor.run(PatternReplacer::Command::newBeat);
    processor.removeListener(&host);

    ASSERT_FALSE(host.changes.empty());
    // "loadSaveState" is the parameter at index 0, and its rise to 1 must be the last change the
    // host hears. Putting another parameter in front of it would break this check.
    EXPECT_EQ(host.changes.back(), std::make_pair(0, 1.0f));

    EXPECT_EQ(processor.getPresetName(), "<untitled>") << "spelt as the name tree spells it";
    EXPECT_EQ(nameTreeAt(processor.getValueTreeState().copyState(), 0), "<untitled>");
    EXPECT_TRUE(presetFolder().isDirectory());

    // The seed is drawn anew (two draws agree once in 2^24).
    const float seed = raw(processor, Ids::patternSeed);
    EXPECT_NE(seed, seedBefore);
    // A seed is a whole number within its family's range: rounding down and clamping both leave it
    // as it is.
    EXPECT_EQ(seed, std::floor(seed));
    EXPECT_EQ(seed, ParameterFamilies::patternSeed.clamp(seed));

    int differing = 0;
    // Two parameters do not end at their default: the seed, which is random and was checked above,
    // and "loadSaveState", which is left raised. Every mismatch is counted but only the first five
    // are printed, so a broken reset does not flood the log.
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot)
        {
            if (id == Ids::patternSeed)
                return;
            const auto expected = id == Ids::loadSaveState ? 1.0f : family.defaultFor(moduleSlot);
            if (raw(processor, id) != expected && ++differing <= 5)
                ADD_FAILURE() << id << ": " << raw(processor, id) << " instead of " << expected;
        });
    EXPECT_EQ(differing, 0);
}

TEST_F(PatternState, SaveWritesTheFileChosenWithThePresetExtension)
{
    // The extension is recognised whatever its case and then kept as typed. Another extension is
    // treated as part of the name, so "groove.txt" gains ".qrvn" and does not lose ".txt".
    const std::pair<const char*, const char*> cases[] = {
        {"groove", "groove.qrvn"},         {"groove.qrvn", "groove.qrvn"},  {"groove.QRVN", "groove.QRVN"},
        {"groove.txt", "groove.txt.qrvn"}, {"two words", "two words.qrvn"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(PresetFile::withExtension(home.getChildFile(chosen)), home.getChildFile(written)) << chosen;

    const auto elsewhere = home.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    ASSERT_TRUE(processor.savePresetFile(elsewhere.getChildFile("groove.qrvn")));
    EXPECT_EQ(raw(processor, Ids::loadSaveState), 1.0f);
    EXPECT_TRUE(elsewhere.getChildFile("groove.qrvn").existsAsFile());
    EXPECT_FALSE(presetFolder().getChildFile("groove.qrvn").exists());
    EXPECT_TRUE(elsewhere.getChildFile("groove.qrvn")
                    .loadFileAsString()
                    .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F(PatternState, FailedSaveChangesNothing)
{
    ASSERT_TRUE(processor.savePresetFile(home.getChildFile("groove.qrvn")));
    // The signal is lowered and a note edited after the good save, so that a failing save that
    // raises the one or reverts the other would show.
    raw(processor, Ids::loadSaveState) = 0.0f;
    raw(processor, Ids::midiNoteNumber) = 60.0f;
    const auto directory = home.getChildFile("a folder.qrvn");
    ASSERT_TRUE(directory.createDirectory());

    // Two ways to fail: the parent folder "missing" does not exist, and the target is itself a
    // folder, which must still be there afterwards.
    for (const auto& target : {home.getChildFile("missing/x.qrvn"), directory})
    {
        EXPECT_FALSE(processor.savePresetFile(target)) << target.getFullPathName();
        EXPECT_EQ(processor.getPresetName(), "groove");
        EXPECT_EQ(raw(processor, Ids::loadSaveState), 0.0f);
        EXPECT_EQ(raw(processor, Ids::midiNoteNumber), 60.0f);
        EXPECT_EQ(nameTreeAt(processor.getValueTreeState().copyState(), 0), "groove");
    }
    EXPECT_TRUE(directory.isDirectory());
}

// Free or Sync belongs to the host's project: it travels in the host state, not in preset files, and
// neither "new" nor a preset load changes it. A state saved before the mode existed plays free.
TEST_F(PatternState, TimelineModeTravelsWithTheHostStateOnly)
{
    {
        ProjectChanges host{processor};
        EXPECT_FALSE(processor.getFollowsHost()) << "a new instance runs free";
        processor.setFollowsHost(true);
        // Sets the mode it already has, which must not count as a second change.
        processor.setFollowsHost(true);
        EXPECT_EQ(host.count, 1) << "a change of mode, and only that, marks the project changed";
    }

    QuorvinAudioProcessor restored;
    restore(restored, stateOf(processor));
    EXPECT_TRUE(restored.getFollowsHost());

    processor.run(PatternReplacer::Command::newBeat);
    const auto preset = presetFolder().getChildFile("mode.qrvn");
    ASSERT_TRUE(processor.savePresetFile(preset));
    EXPECT_FALSE(preset.loadFileAsString().contains("timeline")) << "preset files never carry the mode";
    EXPECT_TRUE(processor.getFollowsHost()) << "kept by new beat and save";

    // A preset that carries one anyway does not set it.
    QuorvinAudioProcessor freeRunning;
    // Puts the attribute on the root element by text. This relies on the root being written as
    // "<state": under another tag nothing would be replaced, and the checks below would pass
    // without testing anything.
    ASSERT_TRUE(
        preset.replaceWithText(preset.loadFileAsString().replace("<state", "<state timeline=\"sync\"")));
    ASSERT_TRUE(freeRunning.loadPresetFile(preset));
    EXPECT_FALSE(freeRunning.getFollowsHost());
    ASSERT_TRUE(processor.loadPresetFile(preset));
    EXPECT_TRUE(processor.getFollowsHost());

    juce::MemoryBlock older;
    ASSERT_TRUE(fixtures.getChildFile("host-state.bin").loadFileAsData(older));
    // The processor follows the host at this point, so a state without the mode does not leave it
    // alone but sets it back to free.
    restore(processor, older);
    EXPECT_FALSE(processor.getFollowsHost());
}

// The host's preset menu: a program is a factory pattern, loaded as "load beat" loads its file; the number
// chosen travels with the host's project (so a host that sets it again after a restore changes nothing) and
// never in a preset file.
TEST_F(PatternState, ProgramsLoadTheFactoryPatternsAndTheChoiceTravelsWithTheHostState)
{
    ASSERT_EQ(processor.getNumPrograms(), 12);
    EXPECT_EQ(processor.getProgramName(0), "Eleven Sixteenths 5+6");
    EXPECT_EQ(processor.getProgramName(9), "Tresillo 3+3+2");
    EXPECT_EQ(processor.getProgramName(10), "Turnaround Fill 2 Bars");
    EXPECT_EQ(processor.getProgramName(11), "Uneven Seven Ghosts 2+2+3");
    EXPECT_EQ(processor.getProgramName(12), "");
    EXPECT_EQ(processor.getCurrentProgram(), 0);

    // The reference for program 2: the same pattern loaded from its file, against which the values
    // are compared below.
    QuorvinAudioProcessor fromFile;
    ASSERT_TRUE(
        fromFile.loadPresetFile(juce::File(QUORVIN_PRESETS_DIR).getChildFile("Held Octave Climb.qrvn")));
    raw(processor, Ids::loadSaveState) = 0.0f;
    processor.setOutputChannel(5);
    processor.setCurrentProgram(2);
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_EQ(processor.getOutputChannel(), 5)
        << "a factory pattern carries no channel: the chosen one stays";
    EXPECT_EQ(processor.getPresetName(), "Held Octave Climb");
    EXPECT_EQ(nameTreeAt(processor.getValueTreeState().copyState(), 0), "Held Octave Climb");
    expectSameValues(rawValuesOf(processor), rawValuesOf(fromFile));
    EXPECT_EQ(raw(processor, Ids::loadSaveState), 1.0f) << "the window hears the pattern was replaced";

    // Valid programs are 0 to 11, so -1 and 12 lie just outside either end. Such a choice is
    // ignored and the pattern stays, whereas a number outside the range in a restored state is
    // clamped.
    for (const int outside : {-1, 12, 1000})
    {
        processor.setCurrentProgram(outside);
        EXPECT_EQ(processor.getCurrentProgram(), 2) << outside;
        EXPECT_EQ(processor.getPresetName(), "Held Octave Climb") << outside;
    }

    // Edited after the choice: a restore brings the edit back, and the choice.
    raw(processor, Ids::beat(Ids::velocity, 0, 1)) = 0.25f;
    QuorvinAudioProcessor restored;
    // The restore has to set the program number without loading that program's pattern, which
    // would put the edited velocity back.
    restore(restored, stateOf(processor));
    EXPECT_EQ(restored.getCurrentProgram(), 2);
    EXPECT_EQ(raw(restored, Ids::beat(Ids::velocity, 0, 1)), 0.25f);

    const auto preset = home.getChildFile("edited.qrvn");
    ASSERT_TRUE(processor.savePresetFile(preset));
    EXPECT_FALSE(PresetFile::read(preset)->hasAttribute("program")) << "preset files never carry the program";

    // A program number from outside is clamped; an older state without one chose the first.
    struct Case
    {
        const char* attribute;
        int program;
    };
    // With 12 programs, 77 is clamped to 11 and -3 to 0, while "x" reads as the number 0. The
    // preset file serves as the base because it carries no program of its own, which would make
    // the attribute a duplicate and the XML invalid.
    for (const auto& c :
         {Case{"program=\"77\"", 11}, Case{"program=\"-3\"", 0}, Case{"program=\"x\"", 0}, Case{"", 0}})
    {
        auto xml = juce::parseXML(
            preset.loadFileAsString().replace("<state", juce::String("<state ") + c.attribute));
        ASSERT_NE(xml, nullptr) << c.attribute;
        QuorvinAudioProcessor target;
        // Starts away from 0, so that a result of 0 must come from the restore and not from a new
        // processor's first choice.
        target.setCurrentProgram(4);
        restore(target, *xml);
        EXPECT_EQ(target.getCurrentProgram(), c.program) << c.attribute;
    }
}

// Every velocity the window stores for a typed or dragged MIDI velocity reads back exactly, so a step plays
// the same velocity after a save and reload (through the host state and a preset file).
TEST_F(PatternState, WindowVelocitiesReadBackExactly)
{
    // Spreads the 128 velocities over four modules of 32 beats: byte 0 goes to module 0, beat 1,
    // byte 100 to module 3, beat 5 (100 / 32 = 3, 100 % 32 + 1 = 5), and byte 127 to module 3,
    // beat 32.
    for (int byte = 0; byte <= 127; ++byte)
        raw(processor, Ids::beat(Ids::velocity, byte / 32, byte % 32 + 1)) = qvMidiMessage::velocityFor(byte);
    const auto expected = rawValuesOf(processor);

    // The replacement signal aside, which a restore and a load raise.
    const auto valuesOf = [&](QuorvinAudioProcessor& target)
    {
        auto values = rawValuesOf(target);
        values[Ids::loadSaveState] = expected.at(Ids::loadSaveState);
        return values;
    };

    // Both ways write the values as decimal text in XML, so an exact match needs enough digits to
    // give back the same float.
    QuorvinAudioProcessor restored;
    restore(restored, stateOf(processor));
    expectSameValues(valuesOf(restored), expected);

    const auto preset = home.getChildFile("velocities.qrvn");
    ASSERT_TRUE(processor.savePresetFile(preset));
    QuorvinAudioProcessor loaded;
    ASSERT_TRUE(loaded.loadPresetFile(preset));
    expectSameValues(valuesOf(loaded), expected);
}
