#include "RawParameters.h"
#include "engine/ParameterFamilies.h"
#include "processor/ParameterState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Ids = ParameterIds;

namespace
{
juce::ValueTree entry(const juce::String& id, const juce::var& value)
{
    juce::ValueTree parameter{ParameterState::parameterType};
    parameter.setProperty("id", id, nullptr);
    if (!value.isVoid())
        parameter.setProperty("value", value, nullptr);
    return parameter;
}
} // namespace

// The tree's entries against the parameter table alone, without a processor or a parameter store.
TEST(ParameterState, TreesFromOutsideAreMadeLegalAndStoredExactly)
{
    RawParameters raw;
    ParameterState parameterState{ParameterFamilies::tablePlaces(), raw.map()};
    raw.set(Ids::barOffset, 2.5f); // left out of the tree below: keeps its value

    juce::ValueTree state{ParameterState::stateType};
    state.appendChild(juce::ValueTree{"nameTree"}, nullptr);
    state.appendChild(entry("numberOfBeats0", 99.0), nullptr);         // clamped
    state.appendChild(entry("SemitoneR0B1", 2.6), nullptr);            // whole steps
    state.appendChild(entry("noteLengthR0B1", std::nan("")), nullptr); // not a number: the minimum
    state.appendChild(entry("VelocityR0B2", juce::var()), nullptr);    // no value: the default
    state.appendChild(entry("numberOfBars1", 3.0), nullptr);           // overridden by the later entry
    state.appendChild(entry("numberOfBars1", 5.25), nullptr);
    state.appendChild(entry("notAParameter", 1.0), nullptr);        // dropped
    state.appendChild(entry("VelocityR0B3", 0.123456789), nullptr); // continuous: exact

    parameterState.makeLegal(state);
    EXPECT_EQ(state.getNumChildren(), 1 + ParameterFamilies::tablePlaces().size())
        << "one entry per parameter";
    EXPECT_TRUE(state.getChild(0).hasType("nameTree"));

    parameterState.store(state);
    EXPECT_EQ(raw.get("numberOfBeats0"), 32.0f);
    EXPECT_EQ(raw.get("SemitoneR0B1"), 3.0f);
    EXPECT_EQ(raw.get("noteLengthR0B1"), 0.0f);
    EXPECT_EQ(raw.get("VelocityR0B2"), 0.8f);
    EXPECT_EQ(raw.get("numberOfBars1"), 5.25f);
    EXPECT_EQ(raw.get("VelocityR0B3"), 0.123456789f);
    EXPECT_EQ(raw.get(Ids::barOffset), 2.5f);

    // And back: the tree takes the raw values.
    raw.set("numberOfBeats0", 7.0f);
    parameterState.writeRawValuesInto(state);
    EXPECT_EQ(static_cast<float>(state.getChildWithProperty("id", "numberOfBeats0")["value"]), 7.0f);
}
