#pragma once

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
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

// Each scope's families in creation order.
#define QUORVIN_LISTED(codeName, ...) &codeName,
inline const std::array globals{QUORVIN_GLOBAL_FAMILIES(QUORVIN_LISTED)};
inline const std::array perModule{QUORVIN_MODULE_FAMILIES(QUORVIN_LISTED)};
inline const std::array perBeat{QUORVIN_STEP_FAMILIES(QUORVIN_LISTED)};
#undef QUORVIN_LISTED

constexpr int totalCount =
    static_cast<int>(std::tuple_size_v<decltype(globals)> +
                     ProjectSettings::numberOfModuleSlots * std::tuple_size_v<decltype(perModule)> +
                     ProjectSettings::numberOfModuleSlots * ProjectSettings::numberOfBeatSlots *
                         std::tuple_size_v<decltype(perBeat)>);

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
        return "M" + std::to_string(moduleSlot + 1) + " " + family.name();
    case ParameterFamily::Scope::perBeat:
        return "M" + std::to_string(moduleSlot + 1) + " S" + std::to_string(beatSlot) + " " + family.name();
    case ParameterFamily::Scope::global:
        break;
    }
    return family.name();
}
} // namespace ParameterFamilies
