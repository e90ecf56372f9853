#pragma once

#include "engine/ParameterTable.h"

#include <string>

// Every parameter ID is composed here, so the processor, the engine and the editor agree on it.
namespace ParameterIds
{
#define QUORVIN_ID_BASE(codeName, base, ...) inline const std::string codeName = base;
QUORVIN_GLOBAL_FAMILIES(QUORVIN_ID_BASE)
QUORVIN_MODULE_FAMILIES(QUORVIN_ID_BASE)
QUORVIN_STEP_FAMILIES(QUORVIN_ID_BASE)
#undef QUORVIN_ID_BASE

// "numberOfBeats" + 7 -> "numberOfBeats7"
inline std::string module(const std::string& base, int moduleSlot)
{
    return base + std::to_string(moduleSlot);
}

// "BeatOnOffR" + 0, 1 -> "BeatOnOffR0B1"
inline std::string beat(const std::string& base, int moduleSlot, int beatSlot)
{
    return base + std::to_string(moduleSlot) + "B" + std::to_string(beatSlot);
}
} // namespace ParameterIds
