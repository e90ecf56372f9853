#pragma once

#include "ParameterFamilies.h"
#include "PluginProcessor.h"

#include <map>
#include <string>

// A legal value for every parameter, most of them away from their defaults, stored into the raw values the
// way the editor stores them.
namespace PatternSpread
{
inline float valueFor(const ParameterFamily& family, int index)
{
    if (family.interval >= 1.0f)
    {
        const auto steps = static_cast<int>((family.maximum - family.minimum) / family.interval) + 1;
        return family.minimum + family.interval * static_cast<float>((index * 7 + 3) % steps);
    }

    return family.minimum + (family.maximum - family.minimum) * static_cast<float>((index * 7919) % 1000) / 999.0f;
}

inline void apply(QuorvinAudioProcessor& processor)
{
    int index = 0;
    ParameterFamilies::forEachParameter(
        [&](const ParameterFamily& family, const std::string& id, int)
        { processor.getValueTreeState().getRawParameterValue(id)->store(valueFor(family, index++)); });
}

inline std::map<std::string, float> rawValuesOf(QuorvinAudioProcessor& processor)
{
    std::map<std::string, float> values;
    for (const auto& id : processor.getParameterIds())
        values[id] = processor.getValueTreeState().getRawParameterValue(id)->load();
    return values;
}
} // namespace PatternSpread
