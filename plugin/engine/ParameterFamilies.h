#pragma once

#include "engine/ParameterIds.h"
#include "engine/ProjectSettings.h"

#include <array>
#include <cmath>
#include <string>

// One row per family of parameters; the processor builds its layout from this table and the engine
// clamps raw values to the same ranges.
struct ParameterFamily
{
    enum class Scope
    {
        global,
        perModule,
        perBeat
    };

    enum class DefaultRule
    {
        fixed,
        onForStartingModules, // 1 below ProjectSettings::startingNumberOfRhythmModules, else 0
        moduleSlot            // the module slot R itself
    };

    Scope scope;
    const std::string& base;
    const char* name;
    float minimum;
    float maximum;
    float interval; // 0 = continuous
    float defaultValue;
    DefaultRule defaultRule;
    bool automatable;
    bool discrete;
    bool boolean;

    float defaultFor(int moduleSlot) const
    {
        switch (defaultRule)
        {
        case DefaultRule::onForStartingModules:
            return moduleSlot < ProjectSettings::startingNumberOfRhythmModules ? 1.0f : 0.0f;
        case DefaultRule::moduleSlot:
            return static_cast<float>(moduleSlot);
        case DefaultRule::fixed:
            break;
        }
        return defaultValue;
    }

    // NaN goes to the minimum, so nothing downstream ever computes with it.
    float clamp(float value) const
    {
        if (!(value >= minimum))
            return minimum;
        return value > maximum ? maximum : value;
    }
};

namespace ParameterFamilies
{
using Scope = ParameterFamily::Scope;
using Rule = ParameterFamily::DefaultRule;
namespace Ids = ParameterIds;

// clang-format off
inline const ParameterFamily loadSaveState    { Scope::global,    Ids::loadSaveState,    "loadSaveState",    0.0f,   1.0f, 1.0f,    0.0f, Rule::fixed, false, true,  true  };
inline const ParameterFamily numberOfModules  { Scope::global,    Ids::numberOfModules,  "numberOfModules",  1.0f,  32.0f, 1.0f,    float (ProjectSettings::startingNumberOfRhythmModules), Rule::fixed, false, true, false };
inline const ParameterFamily midiNoteNumber   { Scope::global,    Ids::midiNoteNumber,   "midiNoteNumber",   1.0f, 127.0f, 1.0f,    float (ProjectSettings::midiNote), Rule::fixed, false, true, false };
inline const ParameterFamily resetLoop        { Scope::global,    Ids::resetLoop,        "resetLoop",        0.0f,   1.0f, 1.0f,    0.0f, Rule::fixed, false, true,  true  };
inline const ParameterFamily barOffset        { Scope::global,    Ids::barOffset,        "barOffset",        0.0f,  16.0f, 1.0e-5f, 0.0f, Rule::fixed, false, false, false };

inline const ParameterFamily numberOfBeats    { Scope::perModule, Ids::numberOfBeats,    "numberOfBeats",    1.0f,  32.0f, 0.0f, float (ProjectSettings::startingNumberOfBeats), Rule::fixed, true, false, false };
inline const ParameterFamily numberOfBars     { Scope::perModule, Ids::numberOfBars,     "numberOfBars",     1.0f,   8.0f, 0.0f, float (ProjectSettings::startingNumberOfBars),  Rule::fixed, true, false, false };
inline const ParameterFamily selectionOfBeats { Scope::perModule, Ids::selectionOfBeats, "selectionOfBeats", 1.0f,  32.0f, 0.0f, float (ProjectSettings::startingNumberOfBeats), Rule::fixed, true, false, false };
inline const ParameterFamily moduleTurnedOn   { Scope::perModule, Ids::moduleTurnedOn,   "moduleTurnedOn",   0.0f,   1.0f, 1.0f, 0.0f, Rule::onForStartingModules, true, true, false };
inline const ParameterFamily moduleReadOrder  { Scope::perModule, Ids::moduleReadOrder,  "moduleReadOrder",  0.0f,  32.0f, 1.0f, 0.0f, Rule::moduleSlot,           true, true, true  };

inline const ParameterFamily beatOnOff        { Scope::perBeat,   Ids::beatOnOff,        "BeatOnOff",        0.0f,   1.0f, 1.0f, 1.0f, Rule::fixed, true, true,  true  };
inline const ParameterFamily velocity         { Scope::perBeat,   Ids::velocity,         "Velocity",         0.0f,   1.0f, 0.0f, 0.8f, Rule::fixed, true, false, false };
inline const ParameterFamily noteLength       { Scope::perBeat,   Ids::noteLength,       "noteLength",       0.0f,   1.0f, 0.0f, 0.5f, Rule::fixed, true, false, false };
inline const ParameterFamily semitone         { Scope::perBeat,   Ids::semitone,         "Semitone",       -12.0f,  12.0f, 1.0f, 0.0f, Rule::fixed, true, true,  false };
inline const ParameterFamily octave           { Scope::perBeat,   Ids::octave,           "Octave",          -4.0f,   4.0f, 1.0f, 0.0f, Rule::fixed, true, true,  false };
inline const ParameterFamily sustain          { Scope::perBeat,   Ids::sustain,          "Sustain",          0.0f,   1.0f, 1.0f, 0.0f, Rule::fixed, true, true,  true  };
// clang-format on

// In creation order within each scope.
inline const std::array<const ParameterFamily*, 5> globals{&loadSaveState, &numberOfModules, &midiNoteNumber,
                                                           &resetLoop, &barOffset};
inline const std::array<const ParameterFamily*, 5> perModule{&numberOfBeats, &numberOfBars, &selectionOfBeats,
                                                             &moduleTurnedOn, &moduleReadOrder};
inline const std::array<const ParameterFamily*, 6> perBeat{&beatOnOff, &velocity, &noteLength,
                                                           &semitone,  &octave,   &sustain};

constexpr int totalCount = 5 + ProjectSettings::numberOfModuleSlots * 5 +
                           ProjectSettings::numberOfModuleSlots * ProjectSettings::numberOfBeatSlots * 6;

// Calls visit(family, id, moduleSlot, beatSlot) for every parameter in creation order (moduleSlot is 0 for
// globals, beatSlot 0 for all but the per-beat families).
template <typename Visitor> void forEachParameterInPlace(Visitor&& visit)
{
    for (const auto* family : globals)
        visit(*family, family->base, 0, 0);

    for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
        for (const auto* family : perModule)
            visit(*family, ParameterIds::module(family->base, r), r, 0);

    for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
        for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
            for (const auto* family : perBeat)
                visit(*family, ParameterIds::beat(family->base, r, b), r, b);
}

// Calls visit(family, id, moduleSlot) for every parameter in creation order (moduleSlot is 0 for globals).
template <typename Visitor> void forEachParameter(Visitor&& visit)
{
    forEachParameterInPlace([&](const ParameterFamily& family, const std::string& id, int moduleSlot, int)
                            { visit(family, id, moduleSlot); });
}

// The name a host lists: where the parameter is, counted from 1 as the window counts, then its family's
// name ("M3 S5 Velocity", "M3 numberOfBars", "midiNoteNumber").
inline std::string shownName(const ParameterFamily& family, int moduleSlot, int beatSlot)
{
    switch (family.scope)
    {
    case ParameterFamily::Scope::perModule:
        return "M" + std::to_string(moduleSlot + 1) + " " + family.name;
    case ParameterFamily::Scope::perBeat:
        return "M" + std::to_string(moduleSlot + 1) + " S" + std::to_string(beatSlot) + " " + family.name;
    case ParameterFamily::Scope::global:
        break;
    }
    return family.name;
}
} // namespace ParameterFamilies
