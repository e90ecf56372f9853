#include "engine/ParameterFamilies.h"
#include "processor/NameTree.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterLayout : testing::Test
{
    QuorvinAudioProcessor processor;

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

TEST_F(ParameterLayout, HasEveryParameterInCreationOrder)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 6309);
    ASSERT_EQ(processor.getParameterIds().size(), 6309u);

    const auto idAt = [&](int index)
    { return dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[index])->getParameterID(); };

    EXPECT_EQ(idAt(0), "loadSaveState");
    EXPECT_EQ(idAt(5), "numberOfBeats0");
    EXPECT_EQ(idAt(165), "BeatOnOffR0B1");
    EXPECT_EQ(idAt(6308), "SustainR31B32");
    EXPECT_EQ(idAt(9), "moduleReadOrder0");
    EXPECT_EQ(idAt(170), "SustainR0B1");

    int index = 0;
    for (const auto& id : processor.getParameterIds())
        ASSERT_EQ(idAt(index++), juce::String(id)) << "parameterIds follows the processor's list";

    EXPECT_NE(processor.getValueTreeState().getParameter("numberOfBeats7"), nullptr);
    EXPECT_EQ(processor.getValueTreeState().getParameter("numberOfBeats07"), nullptr);
    EXPECT_EQ(processor.getValueTreeState().getParameter("BeatOnOffR0B0"), nullptr);
    EXPECT_NE(processor.getValueTreeState().getParameter("BeatOnOffR31B32"), nullptr);
}

TEST_F(ParameterLayout, EveryParameterHasItsFamilysRangeDefaultAndFlags)
{
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int moduleSlot)
        {
            auto& p = parameter(id);
            const auto& range = p.getNormalisableRange();
            SCOPED_TRACE(id);
            EXPECT_EQ(p.getName(100), family.name);
            EXPECT_EQ(p.getLabel(), family.name);
            EXPECT_EQ(range.start, family.minimum);
            EXPECT_EQ(range.end, family.maximum);
            EXPECT_EQ(range.interval, family.interval);
            EXPECT_EQ(range.convertFrom0to1(p.getDefaultValue()), family.defaultFor(moduleSlot));
            EXPECT_EQ(p.isAutomatable(), family.automatable);
            EXPECT_EQ(p.isDiscrete(), family.discrete);
            EXPECT_EQ(p.isBoolean(), family.boolean);
            EXPECT_FALSE(p.isMetaParameter());
            EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
            EXPECT_EQ(p.get(), family.defaultFor(moduleSlot)) << "raw value starts at the default";
        });
}

TEST_F(ParameterLayout, SpotChecksOfTheFreshInstance)
{
    struct Case
    {
        const char* id;
        float value;
        float minimum, maximum;
    };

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
    EXPECT_EQ(parameter("numberOfBeats0").getNormalisableRange().interval, 0.0f);
    EXPECT_FLOAT_EQ(parameter("barOffset").getNormalisableRange().interval, 1.0e-5f);
}

TEST_F(ParameterLayout, ContinuousCountsKeepFractionalValues)
{
    auto& beats = parameter("numberOfBeats0");
    beats.setValueNotifyingHost(beats.convertTo0to1(4.5f));
    EXPECT_FLOAT_EQ(processor.getValueTreeState().getRawParameterValue("numberOfBeats0")->load(), 4.5f);

    auto& semitone = parameter("SemitoneR0B1");
    semitone.setValueNotifyingHost(semitone.convertTo0to1(4.4f));
    EXPECT_FLOAT_EQ(semitone.get(), 4.0f) << "stepped families snap";
}

TEST_F(ParameterLayout, ProgramInterfaceHasOneNamedProgram)
{
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "Other");
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "Default");

    EXPECT_EQ(processor.getName(), "Quorvin");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_TRUE(processor.producesMidi());
    EXPECT_TRUE(processor.isMidiEffect());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getBusCount(true) + processor.getBusCount(false), 0);
}

TEST_F(ParameterLayout, StateStartsWithTheNameTree)
{
    const auto state = processor.getValueTreeState().copyState();
    ASSERT_GT(state.getNumChildren(), 0);
    const auto nameTree = state.getChild(0);
    EXPECT_EQ(nameTree.getType().toString(), "nameTree");
    ASSERT_EQ(nameTree.getNumProperties(), 1);
    EXPECT_EQ(NameTree::nameOf(nameTree), "<untitled>");
    EXPECT_EQ(nameTree.getPropertyName(0).toString(), "_x003C_untitled_x003E_")
        << "escaped to be an XML name";
    EXPECT_EQ(static_cast<int>(nameTree.getProperty(nameTree.getPropertyName(0))), 1);
}
