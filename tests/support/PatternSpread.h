#pragma once

#include "engine/ParameterFamilies.h"

#include <string>

// A legal value for every parameter, most of them away from their defaults.
namespace PatternSpread
{
inline float valueFor(const ParameterFamily& family, int index)
{
    if (family.interval >= 1.0f)
    {
        const auto steps = static_cast<int>((family.maximum - family.minimum) / family.interval) + 1;
        const auto hash = (static_cast<unsigned>(index) * 2654435761u) >> 16;
        return family.minimum + family.interval * static_cast<float>(hash % static_cast<unsigned>(steps));
    }

    return family.minimum +
           (family.maximum - family.minimum) * static_cast<float>((index * 7919) % 1000) / 999.0f;
}

// Calls store(id, value, family) for every parameter in creation order.
template <typename Store> void apply(Store&& store)
{
    int index = 0;
    ParameterFamilies::forEachParameter([&](const ParameterFamily& family, const std::string& id, int)
                                        { store(id, valueFor(family, index++), family); });
}
} // namespace PatternSpread
