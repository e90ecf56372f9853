#pragma once

#include "engine/BarBeatPosition.h"

#include <optional>

// A play head that has the host's bars and beats as the host wrote them (the LV2 client's): the plug-in
// reads them itself instead of the client's quarter position.
class BarBeatSource
{
public:
    virtual ~BarBeatSource() = default;

    // This block's position, if the host wrote one at its start.
    virtual std::optional<BarBeatPosition> barBeatPosition() const = 0;
};
