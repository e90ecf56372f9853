/*
 * Checks the parameter list, names, ranges, defaults, groups and saved state tree that a fresh
 * processor shows a host. Expectations come from three places: the recorded list in
 * PublishedParameters, the family table in ParameterFamilies, and values written out by hand here,
 * so the table is not only compared with itself. Order matters most, since a published parameter
 * is looked up by its index. Processors built with the trial families show what adding a family
 * does to that order, and the remaining tests work on the fixture's default processor.
 */
#include "PublishedParameters.h"
#include "TestFamilies.h"
#include "engine/ParameterFamilies.h"
#include "processor/NameTree.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// GoogleTest builds a new fixture for each test, so values set in one test never reach the next.
struct ParameterLayout : testing::Test
{
    QuorvinAudioProcessor processor;

    // The result is a reference, so an ID that is unknown or of another parameter class throws,
    // which ends that test with the ID in the message.
    juce::AudioProcessorValueTreeState::Parameter& parameter(const juce::String& id)
    {
        auto* p = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*>(
            processor.getValueTreeState().getParameter(id));
        if (p == nullptr)
            throw std::runtime_error("no parameter " + id.toStdString());
        return *p;
    }
};
} // namespace

namespace
{
// The host parameters hosts saw that `processor` publishes elsewhere than at their index or with another
// range or default, as the fixture written once from the build that first published them lists them.
int movedOrChanged(QuorvinAudioProcessor& processor)
{
    // Only a wrong index counts towards the result. A wrong range or default at the right index
    // fails its own EXPECT here and leaves the count alone.
    const auto& parameters = processor.getParameters();
    const auto& published = PublishedParameters::host();
    int moved = 0;
    for (std::size_t i = 0; i < published.size(); ++i)
    {
        const auto& expected = published[i];
        // A list shorter than the published one gives null for the missing indices, so they count
        // as moved instead of being read out of bounds.
        auto* p = i < static_cast<std::size_t>(parameters.size())
                      ? dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*>(
                            parameters[static_cast<int>(i)])
                      : nullptr;
        if (p == nullptr || p->getParameterID() != juce::String(expected.id))
        {
            // Ranges are not compared after an ID mismatch, because the parameter at this index is
            // then a different one.
            ++moved;
            continue;
        }
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ(range.start, expected.minimum) << expected.id;
        EXPECT_EQ(range.end, expected.maximum) << expected.id;
        EXPECT_EQ(range.interval, expected.interval) << expected.id;
        // getDefaultValue() is normalised to 0..1, while the fixture holds the default in the
        // parameter's own units.
        EXPECT_EQ(range.convertFrom0to1(p->getDefaultValue()), expected.defaultValue) << expected.id;
    }
    return moved;
}
} // namespace

TEST_F(ParameterLayout, PublishesTheHostParametersHostsSawFirstWhereTheyWere)
{
    ASSERT_EQ(PublishedParameters::host().size(), 6309u);
    EXPECT_EQ(movedOrChanged(processor), 0);
    ASSERT_EQ(processor.getParameterIds().size(), static_cast<std::size_t>(processor.getParameters().size()));

    // The size check above keeps index within the processor's list, as both lists are walked in
    // step.
    int index = 0;
    for (const auto& id : processor.getParameterIds())
        ASSERT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index++])
                      ->getParameterID(),
                  juce::String(id))
            << "parameterIds follows the processor's list";

    // Numbers in IDs have no leading zero. Module slots count from 0 and steps from 1, so R0B0
    // names nothing and R31B32 is the last step.
    EXPECT_NE(processor.getValueTreeState().getParameter("numberOfBeats7"), nullptr);
    EXPECT_EQ(processor.getValueTreeState().getParameter("numberOfBeats07"), nullptr);
    EXPECT_EQ(processor.getValueTreeState().getParameter("BeatOnOffR0B0"), nullptr);
    EXPECT_NE(processor.getValueTreeState().getParameter("BeatOnOffR31B32"), nullptr);
}

// A host family of a later format comes after every parameter hosts saw, in groups of its own that a host's
// tree shows beside the first ones; a value kept in the pattern is no host parameter at all, though the
// processor keeps its raw value at its default. A host family put into format 1 moves nearly all of them,
// as one more per-step row did before families had versions.
TEST_F(ParameterLayout, NewFamiliesMoveNothingHostsSaw)
{
    QuorvinAudioProcessor later{TestFamilies::nextFormat()};
    EXPECT_EQ(movedOrChanged(later), 0);
    const auto& parameters = later.getParameters();
    // One value for each of 32 steps in 32 modules, 1024 in all.
    const auto accents = 32 * 32;
    ASSERT_EQ(parameters.size(), processor.getParameters().size() + accents) << "chance is not the host's";
    EXPECT_EQ(later.getParameterIds().size(), processor.getParameterIds().size() + accents);

    // Counting back 1024 from the end must land on the family's first value, with module 32's last
    // step closing the list, so the new values form one run at the tail.
    auto* first = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[parameters.size() - accents]);
    EXPECT_EQ(first->getParameterID(), "TrialAccentR0B1");
    EXPECT_EQ(first->getName(100), "M1 S1 TrialAccent");
    EXPECT_EQ(parameters.getLast()->getName(100), "M32 S32 TrialAccent");
    std::vector<juce::String> groups;
    // Groups come outermost first. The names match those of the first format's groups, so the
    // extra top-level group counted below is what shows they are separate.
    for (const auto* group : later.getParameterTree().getGroupsForParameter(first))
        groups.push_back(group->getName());
    EXPECT_EQ(groups, (std::vector<juce::String>{"Steps", "Module 1", "Step 1"}));
    EXPECT_EQ(later.getParameterTree().getSubgroups(false).size(),
              processor.getParameterTree().getSubgroups(false).size() + 1);

    EXPECT_EQ(later.getValueTreeState().getParameter("TrialChanceR0B1"), nullptr);
    // rawValueOf also finds values that are missing from the host's tree, and gives null for a
    // step that does not exist.
    ASSERT_NE(later.rawValueOf("TrialChanceR31B32"), nullptr);
    EXPECT_EQ(later.rawValueOf("TrialChanceR31B32")->load(), 1.0f);
    EXPECT_EQ(later.rawValueOf("TrialChanceR0B0"), nullptr);

    QuorvinAudioProcessor wrong{TestFamilies::placesWith({&TestFamilies::lateInFormat1})};
    // 6309 - 6138 = 171 parameters keep their index. The six values per step make 32 * 32 * 6 =
    // 6144, and 6138 is that less the six of one step: a value added after the first step's shifts
    // all that follow.
    EXPECT_EQ(movedOrChanged(wrong), 6138);
}

TEST_F(ParameterLayout, EveryParameterHasItsFamilysRangeDefaultAndFlags)
{
    ParameterFamilies::forEachParameterInPlace(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot, int beatSlot)
        {
            // Families of another kind have no host parameter, so parameter(id) would throw for
            // them.
            if (family.kind != ParameterFamily::Kind::host)
                return;
            auto& p = parameter(id);
            const auto& range = p.getNormalisableRange();
            SCOPED_TRACE(id);
            // 100 is the longest name the caller accepts, enough for the full text.
            EXPECT_EQ(p.getName(100),
                      juce::String(ParameterFamilies::shownName(family, moduleSlot, beatSlot)));
            EXPECT_EQ(p.getLabel(), juce::String(family.name()));
            EXPECT_EQ(range.start, family.minimum);
            EXPECT_EQ(range.end, family.maximum);
            EXPECT_EQ(range.interval, family.interval);
            // The default may depend on the module: moduleTurnedOn is 1 in slot 2 and 0 in slot 3.
            EXPECT_EQ(range.convertFrom0to1(p.getDefaultValue()), family.defaultFor(moduleSlot));
            EXPECT_EQ(p.isAutomatable(), family.automatable);
            EXPECT_EQ(p.isDiscrete(), family.discrete);
            EXPECT_EQ(p.isBoolean(), family.boolean);
            EXPECT_FALSE(p.isMetaParameter());
            EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
            EXPECT_EQ(p.get(), family.defaultFor(moduleSlot)) << "raw value starts at the default";
        });
}

// A host's list names where each parameter is, and its tree holds a group for the pattern, one for each
// module's own values and one for each step of each module.
TEST_F(ParameterLayout, NamesAndGroupsSayWhereEachParameterIs)
{
    struct Case
    {
        const char* id;
        const char* name;
        std::vector<juce::String> groups;
    };
    const Case cases[] = {
        {"midiNoteNumber", "midiNoteNumber", {"Pattern"}},
        {"loadSaveState", "loadSaveState", {"Pattern"}},
        {"numberOfBeats0", "M1 numberOfBeats", {"Modules", "Module 1"}},
        {"moduleReadOrder31", "M32 moduleReadOrder", {"Modules", "Module 32"}},
        {"BeatOnOffR0B1", "M1 S1 BeatOnOff", {"Steps", "Module 1", "Step 1"}},
        {"VelocityR2B5", "M3 S5 Velocity", {"Steps", "Module 3", "Step 5"}},
        {"SustainR31B32", "M32 S32 Sustain", {"Steps", "Module 32", "Step 32"}},
    };

    const auto& tree = processor.getParameterTree();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto& p = parameter(c.id);
        EXPECT_EQ(p.getName(100), c.name);

        std::vector<juce::String> groups;
        for (const auto* group : tree.getGroupsForParameter(&p))
            groups.push_back(group->getName());
        EXPECT_EQ(groups, c.groups);
    }

    // The last group is the innermost one, here step 5 of module 3.
    const auto& step = *tree.getGroupsForParameter(&parameter("VelocityR2B5")).getLast();
    ASSERT_EQ(step.getParameters(false).size(), 6) << "a step's group holds its six values";
    EXPECT_EQ(step.getParameters(false)[0]->getName(100), "M3 S5 BeatOnOff");
    // Format 2's fill switch has a pattern group of its own, after all of format 1's.
    EXPECT_EQ(tree.getSubgroups(false).size(), 4);
    // Counted through all levels: 4 at the top, 32 modules under Modules, 32 under Steps and 32 *
    // 32 steps below those, 1092 in all.
    EXPECT_EQ(tree.getSubgroups(true).size(), 4 + 32 + 32 + 32 * 32);
    // The first group is the outermost, so this is the ID of the top-level group.
    EXPECT_EQ(tree.getGroupsForParameter(&parameter("fill")).getFirst()->getID(), "patternv2");
    // Being last in the list, the switch leaves the index of each earlier parameter as it was.
    EXPECT_EQ(processor.getParameters().getLast(), &parameter("fill"));
}

TEST_F(ParameterLayout, SpotChecksOfTheFreshInstance)
{
    struct Case
    {
        const char* id;
        float value;
        float minimum, maximum;
    };

    // Written out by hand, so a wrong entry in the family table shows up here even though the
    // parameters agree with it.
    const Case cases[] = {
        {"numberOfModules", 3, 1, 32}, {"midiNoteNumber", 36, 1, 127}, {"barOffset", 0, 0, 16},
        {"numberOfBeats0", 4, 1, 32},  {"numberOfBars31", 1, 1, 8},    {"selectionOfBeats9", 4, 1, 32},
        {"moduleTurnedOn2", 1, 0, 1},  {"moduleTurnedOn3", 0, 0, 1},   {"moduleReadOrder17", 17, 0, 32},
        {"VelocityR4B9", 0.8f, 0, 1},  {"noteLengthR0B1", 0.5f, 0, 1}, {"SemitoneR31B32", 0, -12, 12},
        {"OctaveR3B3", 0, -4, 4},      {"SustainR1B2", 0, 0, 1},       {"BeatOnOffR30B31", 1, 0, 1},
    };

    for (const auto& c : cases)
    {
        auto& p = parameter(c.id);
        EXPECT_FLOAT_EQ(p.get(), c.value) << c.id;
        EXPECT_EQ(p.getNormalisableRange().start, c.minimum) << c.id;
        EXPECT_EQ(p.getNormalisableRange().end, c.maximum) << c.id;
    }

    EXPECT_TRUE(parameter("moduleReadOrder5").isBoolean()) << "boolean although it holds 0 to 32";
    // An interval of 0 means no snapping, so the count is continuous.
    EXPECT_EQ(parameter("numberOfBeats0").getNormalisableRange().interval, 0.0f);
    EXPECT_FLOAT_EQ(parameter("barOffset").getNormalisableRange().interval, 1.0e-5f);
}

TEST_F(ParameterLayout, ContinuousCountsKeepFractionalValues)
{
    auto& beats = parameter("numberOfBeats0");
    // Hosts set normalised values: 4.5 in the range 1 to 32 is sent as 3.5 / 31, about 0.113.
    beats.setValueNotifyingHost(beats.convertTo0to1(4.5f));
    EXPECT_FLOAT_EQ(processor.getValueTreeState().getRawParameterValue("numberOfBeats0")->load(), 4.5f);

    auto& semitone = parameter("SemitoneR0B1");
    // 4.4 lies between two semitone steps and must come back as the nearer one, 4.
    semitone.setValueNotifyingHost(semitone.convertTo0to1(4.4f));
    EXPECT_FLOAT_EQ(semitone.get(), 4.0f) << "stepped families snap";
}

TEST_F(ParameterLayout, IdentifiesItselfAsAMidiEffectWithFixedProgramNames)
{
    // The rename comes first, so the check below shows that it has no effect.
    processor.changeProgramName(0, "Other");
    EXPECT_EQ(processor.getProgramName(0), "Eleven Sixteenths 5+6");

    EXPECT_EQ(processor.getName(), "Quorvin");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_TRUE(processor.producesMidi());
    EXPECT_TRUE(processor.isMidiEffect());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    // Neither input nor output has an audio bus.
    EXPECT_EQ(processor.getBusCount(true) + processor.getBusCount(false), 0);
}

TEST_F(ParameterLayout, StateStartsWithTheNameTree)
{
    const auto state = processor.getValueTreeState().copyState();
    ASSERT_GT(state.getNumChildren(), 0);
    const auto nameTree = state.getChild(0);
    EXPECT_EQ(nameTree.getType().toString(), "nameTree");
    // Exactly one property is required, because the checks below read the name from property 0.
    ASSERT_EQ(nameTree.getNumProperties(), 1);
    EXPECT_EQ(NameTree::nameOf(nameTree), "<untitled>");
    // The pattern's name is stored as the property's name, not its value. XML names cannot hold
    // angle brackets, so each becomes its hexadecimal code: 003C for the opening one and 003E for
    // the closing one.
    EXPECT_EQ(nameTree.getPropertyName(0).toString(), "_x003C_untitled_x003E_")
        << "escaped to be an XML name";
    EXPECT_EQ(static_cast<int>(nameTree.getProperty(nameTree.getPropertyName(0))), 1);
}
