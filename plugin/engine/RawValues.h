#pragma once

#include "engine/ParameterIds.h"
#include "engine/ProjectSettings.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// A module's and a beat's raw values as named bundles, looked up by their composed IDs in one place. A
// lookup never inserts anything: an ID that names no parameter stops the program at once.
namespace RawValues
{
struct Module
{
    std::atomic<float>* numberOfBeats;
    std::atomic<float>* numberOfBars;
    std::atomic<float>* selectionOfBeats;
    std::atomic<float>* moduleTurnedOn;
    std::atomic<float>* moduleReadOrder;

    // What a copy of the module takes along (all but its place in the playing order).
    std::array<std::atomic<float>*, 4> copied() const
    {
        return {numberOfBeats, numberOfBars, selectionOfBeats, moduleTurnedOn};
    }
};

struct Beat
{
    std::atomic<float>* beatOnOff;
    std::atomic<float>* velocity;
    std::atomic<float>* noteLength;
    std::atomic<float>* semitone;
    std::atomic<float>* octave;
    std::atomic<float>* sustain;

    std::array<std::atomic<float>*, 6> all() const
    {
        return {beatOnOff, velocity, noteLength, semitone, octave, sustain};
    }
};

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
    namespace Ids = ParameterIds;
    return {find(rawValueOf, Ids::module(Ids::numberOfBeats, moduleSlot)),
            find(rawValueOf, Ids::module(Ids::numberOfBars, moduleSlot)),
            find(rawValueOf, Ids::module(Ids::selectionOfBeats, moduleSlot)),
            find(rawValueOf, Ids::module(Ids::moduleTurnedOn, moduleSlot)),
            find(rawValueOf, Ids::module(Ids::moduleReadOrder, moduleSlot))};
}

template <typename Lookup> Beat beat(Lookup&& rawValueOf, int moduleSlot, int beatSlot)
{
    namespace Ids = ParameterIds;
    return {find(rawValueOf, Ids::beat(Ids::beatOnOff, moduleSlot, beatSlot)),
            find(rawValueOf, Ids::beat(Ids::velocity, moduleSlot, beatSlot)),
            find(rawValueOf, Ids::beat(Ids::noteLength, moduleSlot, beatSlot)),
            find(rawValueOf, Ids::beat(Ids::semitone, moduleSlot, beatSlot)),
            find(rawValueOf, Ids::beat(Ids::octave, moduleSlot, beatSlot)),
            find(rawValueOf, Ids::beat(Ids::sustain, moduleSlot, beatSlot))};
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
