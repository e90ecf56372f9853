#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

// Whole patterns prepared for the audio thread to switch to: each one a value for every target (the engine's
// raw values), in the targets' order. Made on the message thread; once handed to the engine it is only read
// there, and written into the targets by write().
class PatternBank
{
public:
    // Each pattern holds one value per target.
    PatternBank(std::vector<std::atomic<float>*> targets, std::vector<std::vector<float>> patterns);

    std::size_t size() const { return patterns.size(); }

    // Stores pattern `index` into the targets (audio thread). What they held is kept first, unless what an
    // earlier write kept is still to be read (keptBefore), so that it always holds the values the message
    // thread last knew.
    void write(std::size_t index);

    // What a target held before the first write not yet taken up; nothing for a value the bank does not
    // write. Read on the message thread once the switch is told, then forget().
    std::optional<float> valueBefore(const std::atomic<float>* target) const;
    bool keptBefore() const { return beforeKept.load(std::memory_order_acquire); }
    void forget() { beforeKept.store(false, std::memory_order_release); }

private:
    std::vector<std::atomic<float>*> targets;
    std::vector<std::vector<float>> patterns;
    std::vector<float> before;
    std::atomic<bool> beforeKept{false};
    std::map<const std::atomic<float>*, std::size_t> places;
};
