#pragma once

#include "engine/ParameterFamilies.h"

#include <atomic>
#include <deque>
#include <map>
#include <string>

// The 6309 raw values at their defaults, without the JUCE parameter store.
class RawParameters
{
public:
    RawParameters()
    {
        ParameterFamilies::forEachParameter(
            [this](const ParameterFamily& family, const std::string& id, int moduleSlot)
            {
                // A deque keeps its elements in place as it grows at the end, so the pointers
                // taken here stay valid; a vector would have to move atomics, which cannot be
                // moved.
                storage.emplace_back(family.defaultFor(moduleSlot));
                values[id] = &storage.back();
            });
    }

    std::map<std::string, std::atomic<float>*>& map() { return values; }

    // An unknown id throws from at() instead of adding an entry.
    void set(const std::string& id, float value) { values.at(id)->store(value); }
    float get(const std::string& id) const { return values.at(id)->load(); }

    void setModule(const std::string& base, int moduleSlot, float value)
    {
        set(ParameterIds::module(base, moduleSlot), value);
    }

    void setBeat(const std::string& base, int moduleSlot, int beatSlot, float value)
    {
        set(ParameterIds::beat(base, moduleSlot, beatSlot), value);
    }

    // The starting pattern's first module alone: one bar of four steps, the other starting modules off.
    void playOnlyModuleZero()
    {
        setModule(ParameterIds::moduleTurnedOn, 1, 0.0f);
        setModule(ParameterIds::moduleTurnedOn, 2, 0.0f);
    }

private:
    std::deque<std::atomic<float>> storage;
    std::map<std::string, std::atomic<float>*> values;
};
