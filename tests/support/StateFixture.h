#pragma once

#include "PatternSpread.h"
#include "TemporaryHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

// A processor with HOME pointed at an empty temporary folder, so preset files and the preset folder land
// there.
struct StateFixture : testing::Test
{
    // Declared before the processor, so HOME is redirected before the processor is built and put
    // back only after it is destroyed.
    TemporaryHome temporaryHome;
    const juce::File& home = temporaryHome.folder;
    QuorvinAudioProcessor processor;

    juce::File presetFolder() const { return home.getChildFile(".config/Brackenhollow/Quorvin"); }

    static juce::MemoryBlock stateOf(QuorvinAudioProcessor& source)
    {
        juce::MemoryBlock blob;
        source.getStateInformation(blob);
        return blob;
    }

    static void restore(QuorvinAudioProcessor& target, const juce::MemoryBlock& blob)
    {
        target.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }

    // Restores `target` from a host state that holds `xml`.
    static void restore(QuorvinAudioProcessor& target, const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary(xml, blob);
        restore(target, blob);
    }

    // What `read` finds in a fresh processor restored from the processor's host state, and in one that loaded
    // a preset file it saved: both `expected`.
    template <typename Read, typename Value>
    void expectKeptByStateAndPresetFile(Read read, const Value& expected)
    {
        QuorvinAudioProcessor restored;
        restore(restored, stateOf(processor));
        EXPECT_EQ(read(restored), expected) << "from the host's state";

        const auto preset = home.getChildFile("kept.qrvn");
        ASSERT_TRUE(processor.savePresetFile(preset));
        QuorvinAudioProcessor loaded;
        ASSERT_TRUE(loaded.loadPresetFile(preset));
        EXPECT_EQ(read(loaded), expected) << "from a preset file";
    }

    // The spread stored into the raw values, the way the editor stores them.
    static void applySpread(QuorvinAudioProcessor& target)
    {
        PatternSpread::apply([&](const std::string& id, float value, const ParameterFamily&)
                             { raw(target, id) = value; });
    }

    static std::map<std::string, float> rawValuesOf(QuorvinAudioProcessor& source)
    {
        std::map<std::string, float> values;
        for (const auto& id : source.getParameterIds())
            values[id] = raw(source, id).load();
        return values;
    }

    static void expectSameValues(const std::map<std::string, float>& actual,
                                 const std::map<std::string, float>& expected)
    {
        // With equal sizes, an id missing from one side makes at() throw below instead of passing
        // unnoticed.
        ASSERT_EQ(actual.size(), expected.size());
        int mismatches = 0;
        // Values must match exactly. The counter goes up only on a mismatch and names the first
        // five: with 8 mismatches, 5 are listed and the final check reports 8.
        for (const auto& [id, value] : expected)
            if (actual.at(id) != value && ++mismatches <= 5)
                ADD_FAILURE() << id << ": " << actual.at(id) << " instead of " << value;
        EXPECT_EQ(mismatches, 0);
    }

    // Any value of the pattern, host parameter or not.
    static std::atomic<float>& raw(QuorvinAudioProcessor& target, const std::string& id)
    {
        auto* value = target.rawValueOf(id);
        if (value == nullptr)
            throw std::runtime_error("no value " + id);
        return *value;
    }
};
