#pragma once

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/ProjectSettings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

    enum class Kind
    {
        host,   // a host parameter
        pattern // a value kept only in the pattern: saved and edited, never published to the host
    };

    enum class DefaultRule
    {
        fixed,
        onForStartingModules, // 1 below ProjectSettings::startingNumberOfRhythmModules, else 0
        moduleSlot,           // the module slot R itself
        drawn                 // drawn anew where a pattern starts afresh (the seed); the default stands in
    };

    Scope scope;
    const std::string& base;
    Kind kind;
    int version; // the saved format the family came with
    float minimum;
    float maximum;
    float interval; // 0 = continuous
    float defaultValue;
    DefaultRule defaultRule;
    bool automatable;
    bool discrete;
    bool boolean;

    // The family's own name: its ID base, a step's without the "R" its slot numbers follow.
    std::string name() const { return scope == Scope::perBeat ? base.substr(0, base.size() - 1) : base; }

    float defaultFor(int moduleSlot) const
    {
        switch (defaultRule)
        {
        case DefaultRule::onForStartingModules:
            return moduleSlot < ProjectSettings::startingNumberOfRhythmModules ? 1.0f : 0.0f;
        case DefaultRule::moduleSlot:
            return static_cast<float>(moduleSlot);
        case DefaultRule::fixed:
        case DefaultRule::drawn:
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

// One value of a pattern: its family, its ID, its module slot (0 for the pattern's own values) and its step
// (0 for all but the per-step families).
struct ParameterPlace
{
    const ParameterFamily* family;
    std::string id;
    int moduleSlot;
    int beatSlot;
};

namespace ParameterFamilies
{
using Scope = ParameterFamily::Scope;
using Kind = ParameterFamily::Kind;
using Rule = ParameterFamily::DefaultRule;
namespace Ids = ParameterIds;

#define QUORVIN_FAMILY(scope, codeName, base, ...)                                                           \
    inline const ParameterFamily codeName{scope, Ids::codeName, __VA_ARGS__};
#define QUORVIN_GLOBAL(...) QUORVIN_FAMILY(Scope::global, __VA_ARGS__)
#define QUORVIN_PER_MODULE(...) QUORVIN_FAMILY(Scope::perModule, __VA_ARGS__)
#define QUORVIN_PER_STEP(...) QUORVIN_FAMILY(Scope::perBeat, __VA_ARGS__)
QUORVIN_GLOBAL_FAMILIES(QUORVIN_GLOBAL)
QUORVIN_MODULE_FAMILIES(QUORVIN_PER_MODULE)
QUORVIN_STEP_FAMILIES(QUORVIN_PER_STEP)
#undef QUORVIN_GLOBAL
#undef QUORVIN_PER_MODULE
#undef QUORVIN_PER_STEP
#undef QUORVIN_FAMILY

// Every family of the table, scope by scope, each scope's in its rows' order.
#define QUORVIN_LISTED(codeName, ...) &codeName,
inline const std::vector<const ParameterFamily*> table{QUORVIN_GLOBAL_FAMILIES(
    QUORVIN_LISTED) QUORVIN_MODULE_FAMILIES(QUORVIN_LISTED) QUORVIN_STEP_FAMILIES(QUORVIN_LISTED)};
#undef QUORVIN_LISTED

// A value's ID: its family's base, then its slots.
inline std::string idOf(const ParameterFamily& family, int moduleSlot, int beatSlot)
{
    switch (family.scope)
    {
    case Scope::perModule:
        return ParameterIds::module(family.base, moduleSlot);
    case Scope::perBeat:
        return ParameterIds::beat(family.base, moduleSlot, beatSlot);
    case Scope::global:
        break;
    }
    return family.base;
}

// Every value of the families: the host parameters first, a version at a time, so that a family added later
// comes after every host parameter of the versions before it and none of those moves; then the values kept
// in the pattern. Within a version, the pattern's own values, then each module's (module by module), then
// each step's (module by module, step by step), each family in the order given.
inline std::vector<ParameterPlace> placesOf(const std::vector<const ParameterFamily*>& families)
{
    int newest = 1;
    for (const auto* family : families)
        newest = std::max(newest, family->version);

    std::vector<ParameterPlace> places;
    for (const auto kind : {Kind::host, Kind::pattern})
        for (int version = 1; version <= newest; ++version)
        {
            const auto addEach = [&](Scope scope, int moduleSlot, int beatSlot)
            {
                for (const auto* family : families)
                    if (family->kind == kind && family->version == version && family->scope == scope)
                        places.push_back({family, idOf(*family, moduleSlot, beatSlot), moduleSlot, beatSlot});
            };

            addEach(Scope::global, 0, 0);
            for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
                addEach(Scope::perModule, r, 0);
            for (int r = 0; r < ProjectSettings::numberOfModuleSlots; ++r)
                for (int b = 1; b <= ProjectSettings::numberOfBeatSlots; ++b)
                    addEach(Scope::perBeat, r, b);
        }
    return places;
}

// The saved format a build of these values writes: the version of the newest family.
inline int newestVersion(const std::vector<ParameterPlace>& places)
{
    int newest = 1;
    for (const auto& place : places)
        newest = std::max(newest, place.family->version);
    return newest;
}

// The table's values, laid out once.
inline const std::vector<ParameterPlace>& tablePlaces()
{
    static const auto places = placesOf(table);
    return places;
}

// Calls visit(family, id, moduleSlot, beatSlot) for every value of the table, in the order of its places.
template <typename Visitor> void forEachParameterInPlace(Visitor&& visit)
{
    for (const auto& place : tablePlaces())
        visit(*place.family, place.id, place.moduleSlot, place.beatSlot);
}

// Calls visit(family, id, moduleSlot) for every value of the table, in the order of its places.
template <typename Visitor> void forEachParameter(Visitor&& visit)
{
    for (const auto& place : tablePlaces())
        visit(*place.family, place.id, place.moduleSlot);
}

// The name a host lists: where the parameter is, counted from 1 as the window counts, then its family's
// name ("M3 S5 Velocity", "M3 numberOfBars", "midiNoteNumber").
inline std::string shownName(const ParameterFamily& family, int moduleSlot, int beatSlot)
{
    switch (family.scope)
    {
    case ParameterFamily::Scope::perModule:
        return "M" + std::to_string(moduleSlot + 1) + " " + family.name();
    case ParameterFamily::Scope::perBeat:
        return "M" + std::to_string(moduleSlot + 1) + " S" + std::to_string(beatSlot) + " " + family.name();
    case ParameterFamily::Scope::global:
        break;
    }
    return family.name();
}
} // namespace ParameterFamilies
