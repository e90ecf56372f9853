/*
 * Feeds malformed, oversized and out-of-range state text to the processor and checks that each
 * input is either refused without changing anything or taken with its values forced into range. A
 * table pairs each text with an optional check, and one shared routine sends the table through a
 * route, either a host blob or a preset file. After each input the routine also plays the engine,
 * copies the state into a second processor and loads a valid preset, so damage that shows up later
 * is caught too. The routine writes marker values before the route runs, and a partial load shows
 * against them.
 */
#include "ProcessorHarness.h"
#include "StateFixture.h"
#include "engine/ParameterFamilies.h"

#include <cmath>
#include <functional>

namespace Ids = ParameterIds;

namespace
{
// Puts 65 characters before the body. The "truncated" row relies on this: its cut at 70 leaves
// just "<PARA" of the first entry, so the text ends inside a tag.
std::string pattern(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state><nameTree odd=\"0\"/>" + body + "</state>";
}

std::string entry(const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string repeated(const std::string& text, int times)
{
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

std::string randomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random{42};
    std::string bytes(count, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random.nextInt(256));
    return bytes;
}

// The framework's state blob around any text, well-formed or not.
juce::MemoryBlock blobOf(const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out{blob, false};
    out.writeInt(0x21324356);
    // The length counts the text alone, not the zero byte written after it.
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return blob;
}

struct BadInput
{
    const char* label;
    std::string text;
    std::function<void(QuorvinAudioProcessor&)> check; // empty: the input must be refused
};

std::vector<BadInput> badInputs()
{
    // The checks copy this with [=] because they run after badInputs has returned, when a
    // reference to it would dangle.
    const auto rawOf = [](QuorvinAudioProcessor& p, const std::string& id)
    { return StateFixture::raw(p, id).load(); };

    return {
        {"empty", "", {}},
        {"random bytes", randomBytes(4096), {}},
        {"truncated", pattern(entry(Ids::midiNoteNumber, "50")).substr(0, 70), {}},
        {"another root", "<preset>" + entry(Ids::midiNoteNumber, "50") + "</preset>", {}},
        {"not UTF-8",
         "<state><nameTree a\xff\xfe=\"0\"/>" + entry(Ids::midiNoteNumber, "50") + "</state>",
         {}},
        {"instruction then text (hangs the XML parser)",
         "<state><?p?>text" + entry(Ids::midiNoteNumber, "50") + "</state>",
         {}},
        {"deep nesting", "<state>" + repeated("<a>", 100000) + repeated("</a>", 100000) + "</state>", {}},
        {"10 MB",
         pattern(entry(Ids::midiNoteNumber, "50") + "<!--" + std::string(10 << 20, 'x') + "-->"),
         {}},
        {"huge values",
         pattern(entry("numberOfBeats0", "1e30") + entry("SemitoneR0B1", "-1e30") +
                 entry("numberOfBars0", "1e999") + entry(Ids::barOffset, "-1e300")),
         [=](QuorvinAudioProcessor& p)
         {
             // Each value lands on the nearer end of its range: 1e30 on 32, -1e30 on -12. 1e999 is
             // too large even for a double, and -1e300 fits a double but not a float.
             EXPECT_EQ(rawOf(p, "numberOfBeats0"), 32.0f);
             EXPECT_EQ(rawOf(p, "SemitoneR0B1"), -12.0f);
             EXPECT_EQ(rawOf(p, "numberOfBars0"), 8.0f);
             EXPECT_EQ(rawOf(p, Ids::barOffset), 0.0f);
         }},
        {"not numbers",
         pattern(entry("VelocityR0B1", "nan") + entry("noteLengthR0B1", "abc") +
                 entry(Ids::midiNoteNumber, "")),
         [=](QuorvinAudioProcessor& p)
         {
             // Text that is no number ends at the minimum, not at the default: velocity gives 0
             // rather than 0.8, and note length 0 rather than 0.5.
             EXPECT_EQ(rawOf(p, "VelocityR0B1"), 0.0f);
             EXPECT_EQ(rawOf(p, "noteLengthR0B1"), 0.0f);
             EXPECT_EQ(rawOf(p, Ids::midiNoteNumber), 1.0f);
         }},
        {"between whole steps", pattern(entry("OctaveR0B2", "1.6") + entry("moduleReadOrder0", "2.4")),
         [=](QuorvinAudioProcessor& p)
         {
             // Stepped families round to the nearest step, so 1.6 goes up to 2 and 2.4 goes down
             // to 2.
             EXPECT_EQ(rawOf(p, "OctaveR0B2"), 2.0f);
             EXPECT_EQ(rawOf(p, "moduleReadOrder0"), 2.0f);
         }},
        {"missing value, unknown ID, duplicates",
         pattern("<PARAM id=\"numberOfBars0\"/>" + entry("volume", "3") + entry(Ids::midiNoteNumber, "50") +
                 entry(Ids::midiNoteNumber, "60")),
         [=](QuorvinAudioProcessor& p)
         {
             // runTable sets numberOfBars0 and numberOfBars1 to 5 beforehand. A result of 1 here
             // therefore shows a real reset, and the 5 below shows a value left alone.
             EXPECT_EQ(rawOf(p, "numberOfBars0"), 1.0f) << "an entry without a value takes the default";
             EXPECT_EQ(rawOf(p, "numberOfBars1"), 5.0f) << "a parameter the input leaves out keeps its value";
             EXPECT_EQ(rawOf(p, Ids::midiNoteNumber), 60.0f) << "the last of duplicate entries counts";
             EXPECT_FALSE(p.getValueTreeState().copyState().getChildWithProperty("id", "volume").isValid());
         }},
        {"name tree without a property", "<state><nameTree/>" + entry(Ids::midiNoteNumber, "50") + "</state>",
         [=](QuorvinAudioProcessor& p) { EXPECT_EQ(rawOf(p, Ids::midiNoteNumber), 50.0f); }},
    };
}

void expectEveryValueLegal(QuorvinAudioProcessor& processor)
{
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int)
        {
            const auto value = StateFixture::raw(processor, id).load();
            // Written as two comparisons that must both hold, so a NaN fails as well.
            EXPECT_TRUE(value >= family.minimum && value <= family.maximum) << id << " = " << value;
            // Continuous families and those with a finer interval, such as barOffset, may hold
            // fractions and skip the whole-number check.
            if (family.interval >= 1.0f)
            {
                EXPECT_EQ(value, std::round(value)) << id;
            }
        });
}

// Two bars of playback, then a stop: something plays and nothing is left sounding.
void expectEnginePlaysAndStopsCleanly(ProcessorHarness& host)
{
    host.playHead.playing = true;
    host.process(512);
    // processUntil takes a total count of samples, so the amount already processed is added to the
    // length wanted.
    host.processUntil(host.runner.processed + 192000, 512);
    host.playHead.playing = false;
    // One more block after the stop gives the engine the chance to send its note-offs before they
    // are counted.
    host.process(512);

    EXPECT_GT(host.notes(true).size(), 0u);
    EXPECT_EQ(host.soundingNotes(), 0);
}

struct BadStateInput : StateFixture
{
    // Reads the text as a host blob or as a preset file; true if the processor took it.
    using Route = std::function<bool(QuorvinAudioProcessor&, const std::string&)>;

    // Builds a new harness for each row, so no row inherits state from the one before. A failed
    // ASSERT returns from this function and leaves the remaining rows unrun.
    void runTable(const Route& route)
    {
        for (const auto& input : badInputs())
        {
            SCOPED_TRACE(input.label);
            ProcessorHarness host;
            auto& target = host.processor;
            // Saving gives the processor the preset name "groove", which a refused input must
            // leave in place.
            ASSERT_TRUE(target.savePresetFile(home.getChildFile("groove.qrvn")));
            raw(target, "numberOfBars0") = 5.0f;
            raw(target, "numberOfBars1") = 5.0f;
            // Lowered so that a rise to 1 afterwards can be put down to the route. The snapshot
            // below must follow these writes, or a correct refusal would look like a change.
            raw(target, Ids::loadSaveState) = 0.0f;
            const auto before = rawValuesOf(target);

            const bool taken = route(target, input.text);

            // A refusal must leave the parameter values and the preset name alone, not just report
            // failure.
            if (!input.check)
            {
                EXPECT_FALSE(taken);
                expectSameValues(rawValuesOf(target), before);
                EXPECT_EQ(target.getPresetName(), "groove");
            }
            else
            {
                EXPECT_TRUE(taken);
                input.check(target);
                expectEveryValueLegal(target);
                EXPECT_EQ(raw(target, Ids::loadSaveState), 1.0f);
            }

            expectEnginePlaysAndStopsCleanly(host);

            QuorvinAudioProcessor fresh;
            restore(fresh, stateOf(target));
            // After a refused input the target still holds 0 while the new processor holds 1, so
            // without this copy the comparison would fail on a flag that is not under test.
            raw(fresh, Ids::loadSaveState) =
                raw(target, Ids::loadSaveState).load(); // raised by the restore itself
            expectSameValues(rawValuesOf(fresh), rawValuesOf(target));

            ASSERT_TRUE(
                target.loadPresetFile(juce::File{QUORVIN_FIXTURES_DIR}.getChildFile("plain-form.qrvn")))
                << "a valid load still works";
            EXPECT_EQ(raw(target, Ids::midiNoteNumber), 48.0f);
        }
    }
};
} // namespace

TEST_F(BadStateInput, HostBlobsAreRefusedOrClamped)
{
    runTable(
        [](QuorvinAudioProcessor& target, const std::string& text)
        {
            // Restoring reports no result, so the route reads loadSaveState, which runTable has
            // set to 0.
            restore(target, blobOf(text));
            return raw(target, Ids::loadSaveState) == 1.0f;
        });

    // Blobs that are not the framework's format at all.
    QuorvinAudioProcessor target;
    const auto valid = stateOf(target);
    target.setStateInformation(nullptr, 0);
    // Eight bytes cover the two leading integers of a blob and none of its text. The next call
    // cuts the blob in half, so its stated length is more than what follows.
    target.setStateInformation(valid.getData(), 8);
    target.setStateInformation(valid.getData(), static_cast<int>(valid.getSize() / 2));
    const auto noise = randomBytes(1000);
    target.setStateInformation(noise.data(), static_cast<int>(noise.size()));
    EXPECT_EQ(raw(target, Ids::loadSaveState), 0.0f);
    EXPECT_EQ(target.getPresetName(), "");
}

TEST_F(BadStateInput, PresetFilesAreRefusedOrClamped)
{
    runTable(
        [this](QuorvinAudioProcessor& target, const std::string& text)
        {
            const auto file = home.getChildFile("input.qrvn");
            file.replaceWithData(text.data(), text.size());
            return target.loadPresetFile(file);
        });

    QuorvinAudioProcessor target;
    EXPECT_FALSE(target.loadPresetFile(home.getChildFile("absent.qrvn")));
    // Here the path exists but is a folder.
    EXPECT_FALSE(target.loadPresetFile(home));
    EXPECT_EQ(target.getPresetName(), "");
}
