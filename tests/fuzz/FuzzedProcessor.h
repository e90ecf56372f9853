#pragma once

#include "engine/ParameterFamilies.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// One processor for the whole fuzzing run (building one takes far longer than an input), and the check every
// input must pass: whatever was read, every raw value lies within its parameter's range, and on its whole
// steps where it has them (a chance in whole percent, a condition's code, the seed). Both live until the
// process ends, since JUCE's own shutdown would run after statics it needs are gone.
inline QuorvinAudioProcessor& fuzzedProcessor()
{
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI;
    static auto* processor = new QuorvinAudioProcessor;
    juce::ignoreUnused(juce);
    return *processor;
}

inline void requireEveryValueLegal(QuorvinAudioProcessor& processor)
{
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int)
        {
            const auto value = processor.rawValueOf(id)->load();
            if (!(value >= family.minimum && value <= family.maximum))
                std::abort();
            if (family.interval >= 1.0f && std::fmod(value - family.minimum, family.interval) != 0.0f)
                std::abort();
        });
}
