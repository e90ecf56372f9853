/*
 * Copies a prepared pattern into the engine's raw values and keeps what they held before, so that
 * an old value can be looked up by its target's address.
 */
#include "engine/PatternBank.h"

PatternBank::PatternBank(std::vector<std::atomic<float>*> newTargets,
                         std::vector<std::vector<float>> newPatterns)
    : targets(std::move(newTargets)), patterns(std::move(newPatterns)), before(targets.size())
{
    for (std::size_t i = 0; i < targets.size(); ++i)
        places[targets[i]] = i;
    // Short patterns are padded with 0 and long ones cut, so write() can index each of them by
    // target.
    for (auto& pattern : patterns)
        pattern.resize(targets.size());
}

void PatternBank::write(std::size_t index)
{
    if (!beforeKept.load(std::memory_order_acquire))
    {
        for (std::size_t i = 0; i < targets.size(); ++i)
            before[i] = targets[i]->load(std::memory_order_relaxed);
        // Pairs with the acquire in keptBefore(): whoever sees the flag also sees the filled copy.
        beforeKept.store(true, std::memory_order_release);
    }

    const auto& values = patterns[index];
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i]->store(values[i], std::memory_order_relaxed);
}

std::optional<float> PatternBank::valueBefore(const std::atomic<float>* target) const
{
    const auto found = places.find(target);
    if (found == places.end())
        return std::nullopt;
    return before[found->second];
}
