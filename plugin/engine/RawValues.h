#pragma once

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/ProjectSettings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// A module's and a beat's raw values as named bundles, one member per family of the table, looked up by
// their composed IDs in one place. A lookup never inserts anything: an ID that names no parameter stops the
// program at once.
namespace RawValues
{
#define QUORVIN_MEMBER(codeName, ...) std::atomic<float>* codeName;
#define QUORVIN_LISTED(codeName, ...) codeName,

struct Module
{
    QUORVIN_MODULE_FAMILIES(QUORVIN_MEMBER)

    // What a copy of the module takes along: all but its place in the playing order.
    std::vector<std::atomic<float>*> copied() const
    {
        std::vector<std::atomic<float>*> values{QUORVIN_MODULE_FAMILIES(QUORVIN_LISTED)};
        values.erase(std::find(values.begin(), values.end(), moduleReadOrder));
        return values;
    }
};

struct Beat
{
    QUORVIN_STEP_FAMILIES(QUORVIN_MEMBER)

    auto all() const { return std::array{QUORVIN_STEP_FAMILIES(QUORVIN_LISTED)}; }
};

#undef QUORVIN_LISTED
#undef QUORVIN_MEMBER

// Any source of raw values by ID: the engine's map, or a parameter store through a lookup function.
template <typename Lookup> std::atomic<float>* find(Lookup&& rawValueOf, const std::string& id)
{
    std::atomic<float>* value = rawValueOf(id);
    if (value == nullptr)
    {
        std::fprintf(stderr, "no parameter %s\n", id.c_str());
        std::abort();
    }
    return value;
}

inline auto from(const std::map<std::string, std::atomic<float>*>& values)
{
    return [&values](const std::string& id) -> std::atomic<float>*
    {
        const auto found = values.find(id);
        return found != values.end() ? found->second : nullptr;
    };
}

template <typename Lookup> Module module(Lookup&& rawValueOf, int moduleSlot)
{
#define QUORVIN_FOUND(codeName, ...)                                                                         \
    find(rawValueOf, ParameterIds::module(ParameterIds::codeName, moduleSlot)),
    return {QUORVIN_MODULE_FAMILIES(QUORVIN_FOUND)};
#undef QUORVIN_FOUND
}

template <typename Lookup> Beat beat(Lookup&& rawValueOf, int moduleSlot, int beatSlot)
{
#define QUORVIN_FOUND(codeName, ...)                                                                         \
    find(rawValueOf, ParameterIds::beat(ParameterIds::codeName, moduleSlot, beatSlot)),
    return {QUORVIN_STEP_FAMILIES(QUORVIN_FOUND)};
#undef QUORVIN_FOUND
}

// Every beat of a module slot, the first at index 0.
template <typename Lookup> std::vector<Beat> beats(Lookup&& rawValueOf, int moduleSlot)
{
    std::vector<Beat> all;
    for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
        all.push_back(beat(rawValueOf, moduleSlot, b));
    return all;
}
} // namespace RawValues
