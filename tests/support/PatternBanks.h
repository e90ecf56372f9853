#pragma once

#include "RawParameters.h"
#include "engine/PatternBank.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// A bank of patterns for `target`'s raw values: each pattern's values, every one but those left out, from its
// own set.
inline std::unique_ptr<PatternBank> bankOf(RawParameters& target, const std::vector<RawParameters*>& patterns,
                                           const std::set<std::string>& leftOut = {})
{
    std::vector<std::atomic<float>*> targets;
    for (const auto& [id, value] : target.map())
        if (leftOut.count(id) == 0)
            targets.push_back(value);

    std::vector<std::vector<float>> values;
    for (auto* pattern : patterns)
    {
        auto& patternValues = values.emplace_back();
        for (const auto& [id, value] : target.map())
            if (leftOut.count(id) == 0)
                patternValues.push_back(pattern->get(id));
    }
    return std::make_unique<PatternBank>(std::move(targets), std::move(values));
}
